// The alternatives panel, the marker commands and the entry-name commands in the main window on the
// offscreen platform: the panel following the contents selection, a group made from the popup,
// services dropped into it, members reordered and deleted by key, and the enable rules.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>

#include "AlternativesCommands.h"
#include "ListCommands.h"
#include "ListDragDrop.h"

#include "lists_ui_support.h"

using namespace kestrova;
using namespace kestrova::ui;
using namespace kestrova::ui::test;

namespace {

const std::string kV4 = KESTROVA_TEST_FIXTURES "/v4";
const std::string kV3 = KESTROVA_TEST_FIXTURES "/v3";
constexpr Qt::DropActions kActions = Qt::CopyAction | Qt::MoveAction;

// A whole drag as a user makes it: enter, move, drop; true when the drop was taken.
bool DragTo(ListDragDrop& drags, DragSource source, QAbstractItemView* target, QPoint pos) {
    std::unique_ptr<QMimeData> data(drags.startDrag(source));
    QWidget* vp = target->viewport();
    QDragEnterEvent enter(pos, kActions, data.get(), Qt::LeftButton, {});
    enter.ignore();
    QApplication::sendEvent(vp, &enter);
    QDragMoveEvent move(pos, kActions, data.get(), Qt::LeftButton, {});
    move.ignore();
    QApplication::sendEvent(vp, &move);
    QDropEvent drop(QPointF(pos), kActions, data.get(), Qt::LeftButton, {});
    drop.ignore();
    if (move.isAccepted()) QApplication::sendEvent(vp, &drop);
    drags.endDrag();
    return move.isAccepted() && drop.isAccepted();
}

QPoint RowPoint(QAbstractItemView* v, int row) {
    const QModelIndex i = v->model()->index(row, 0);
    v->scrollTo(i);
    return v->visualRect(i).center();
}

QStringList AltNames(QTableView* lvAlt) {
    QStringList out;
    for (int r = 0; r < lvAlt->model()->rowCount(); ++r)
        out << lvAlt->model()->index(r, 0).data().toString();
    return out;
}

// The first contents row that stands for a group; -1 when none.
int GroupRow(ListsWindow& w) {
    ShownBouquet& shown = w.lists().shown();
    for (size_t i = 0; i < shown.size(); ++i)
        if (EntryHasAlternatives(w.main->session().set(), shown, shown.row(i))) return static_cast<int>(i);
    return -1;
}

struct AltWindow : ListsWindow {
    AltWindow() { commands = InstallAlternativesCommands(*main); }
    QTableView* lvAlt() { return form().lvAlt; }
    QWidget* pane() { return form().ztPanelRRU; }
    QLabel* label(const char* name) { return main->findChild<QLabel*>(name); }
    QAction* detEntry(const char* id) { return lists().preparedContentsPopup().action(id); }
    AlternativesCommands* commands = nullptr;
};

}  // namespace

class AlternativesWindowTest : public QObject {
    Q_OBJECT
  private slots:
    // Selecting a group entry shows its members, captions and count; any other entry, another
    // bouquet and a newly opened set hide the panel.
    void panelFollowsTheContentsSelection() {
        AltWindow w;
        QVERIFY(w.commands);
        w.show();
        QVERIFY(w.open(kV4));
        QVERIFY(!w.pane()->isVisible());
        const int group = GroupRow(w);
        QVERIFY(group >= 0);

        w.clickRow(w.lvDet(), group);
        QVERIFY(w.pane()->isVisible());
        QCOMPARE(w.label("_lAltName")->text(), w.detText(group, DetCol::Service));
        QCOMPARE(AltNames(w.lvAlt()), (QStringList{"Das Erste HD", "ZDF"}));
        QCOMPARE(w.label("_lAltT")->text(), QString(" 2"));
        QCOMPARE(w.lvAlt()->model()->headerData(0, Qt::Horizontal).toString(), QString("Service"));
        QVERIFY(w.lvAlt()->isColumnHidden(3) && !w.lvAlt()->isColumnHidden(2));
        // Renaming and formatting are refused for a group entry; it already has alternatives.
        QVERIFY(!w.detEntry("DetRenameService")->isEnabled());
        QVERIFY(!w.detEntry("DetFormatService")->isEnabled());
        QVERIFY(!w.detEntry("AddAlternatives")->isEnabled());

        w.clickRow(w.lvDet(), w.detRowOf("Das Erste HD"));
        QVERIFY(!w.pane()->isVisible());

        w.clickRow(w.lvDet(), group);
        QVERIFY(w.pane()->isVisible());
        w.clickNode("News");
        QVERIFY(!w.pane()->isVisible());

        w.clickNode("Favourites (TV)");
        w.clickRow(w.lvDet(), GroupRow(w));
        QVERIFY(w.pane()->isVisible());
        w.ui->answers.push_back(Answer::No);  // nothing unsaved to keep
        QVERIFY(w.open(kV4));
        QVERIFY(!w.pane()->isVisible());
    }

    // A group made from the popup, a service dropped in, a duplicate refused, the members
    // reordered by a drag within the list and deleted by the Delete key, down to no group at all.
    void groupMadeFilledReorderedAndEmptied() {
        AltWindow w;
        w.show();
        QVERIFY(w.open(kV4));
        const int entry = w.detRowOf("Das Erste HD");
        QVERIFY(entry >= 0);
        w.clickRow(w.lvDet(), entry);
        QAction* add = w.detEntry("AddAlternatives");
        QVERIFY(add->isVisible() && add->isEnabled());
        add->trigger();
        QVERIFY(w.main->session().changed());
        QVERIFY(w.pane()->isVisible());
        QCOMPARE(AltNames(w.lvAlt()), QStringList{"Das Erste HD"});
        QCOMPARE(w.lists().state().AltNameGlobal, std::string("alternatives.das_erste_hd.tv"));
        // Now a group: no second one, no rename.
        w.clickRow(w.lvDet(), entry);
        QVERIFY(!w.detEntry("AddAlternatives")->isEnabled());
        QVERIFY(!w.detEntry("DetRenameService")->isEnabled());

        ListDragDrop& drags = w.lists().drags();
        // A drag from the contents list is never taken.
        QVERIFY(!DragTo(drags, DragSource::Det, w.lvAlt(), QPoint(10, 10)));
        w.clickRow(w.lvServ(), w.servRowOf("ZDF"));
        QVERIFY(DragTo(drags, DragSource::Serv, w.lvAlt(), QPoint(10, w.lvAlt()->viewport()->height() - 3)));
        QCOMPARE(AltNames(w.lvAlt()), (QStringList{"Das Erste HD", "ZDF"}));
        QCOMPARE(w.label("_lAltT")->text(), QString(" 2"));
        // The primary service again: refused with the warning, nothing added.
        w.clickRow(w.lvServ(), w.servRowOf("Das Erste HD"));
        const size_t boxes = w.ui->boxes.size();
        QVERIFY(DragTo(drags, DragSource::Serv, w.lvAlt(), RowPoint(w.lvAlt(), 0)));
        QCOMPARE(AltNames(w.lvAlt()).size(), 2);
        QVERIFY(w.ui->boxes.size() > boxes);
        QVERIFY(w.ui->boxes[boxes].text.find("already exists in alternatives") != std::string::npos);

        // Reordered: the second member dragged onto the first row.
        w.clickRow(w.lvAlt(), 1);
        QVERIFY(DragTo(drags, DragSource::Alt, w.lvAlt(), RowPoint(w.lvAlt(), 0)));
        QCOMPARE(AltNames(w.lvAlt()), (QStringList{"ZDF", "Das Erste HD"}));
        // Selecting another entry and back shows the new order.
        w.clickRow(w.lvDet(), w.detRowOf("Zweites"));
        QVERIFY(!w.pane()->isVisible());
        w.clickRow(w.lvDet(), w.detRowOf("Das Erste HD"));
        QCOMPARE(AltNames(w.lvAlt()), (QStringList{"ZDF", "Das Erste HD"}));

        // The popup's entry needs a selected member.
        w.lvAlt()->clearSelection();
        QMenu& popup = w.commands->preparedPopup();
        QCOMPARE(popup.objectName(), QString("puAlt"));
        QVERIFY(!popup.actions().at(0)->isEnabled());

        // Delete key, answered No: nothing goes; Yes with both selected: the group is gone.
        w.lvAlt()->selectAll();
        w.lvAlt()->setFocus();
        w.ui->answers.push_back(Answer::No);
        QTest::keyClick(w.lvAlt(), Qt::Key_Delete);
        QCOMPARE(AltNames(w.lvAlt()).size(), 2);
        QVERIFY(w.ui->questions.back().text.find("delete 2 alternatives") != std::string::npos);
        w.ui->answers.push_back(Answer::Yes);
        QTest::keyClick(w.lvAlt(), Qt::Key_Delete);
        QVERIFY(!w.pane()->isVisible());
        w.clickRow(w.lvDet(), w.detRowOf("Das Erste HD"));
        QVERIFY(!w.pane()->isVisible());
        QVERIFY(w.detEntry("AddAlternatives")->isEnabled());
    }

    // Outside version 4 there are no alternatives entries.
    void hiddenOutsideVersion4() {
        AltWindow w;
        w.show();
        QVERIFY(w.open(kV3));
        QVERIFY(w.lvDet()->model()->rowCount() > 0);
        w.clickRow(w.lvDet(), 0);
        QVERIFY(!w.detEntry("AddAlternatives")->isVisible());
        QVERIFY(!w.pane()->isVisible());
    }

    // Markers inserted and edited through the popup and the double click, names renamed by Ctrl+R
    // and formatted by Ctrl+F with the word list of the options.
    void markersAndNames() {
        AltWindow w;
        w.show();
        QVERIFY(w.open(kV4));
        const int rows = w.lvDet()->model()->rowCount();
        w.clickRow(w.lvDet(), w.detRowOf("Das Erste HD"));
        w.ui->inputAnswers.push_back("Sport");
        w.detEntry("DetMarkerInsert")->trigger();
        QCOMPARE(w.lvDet()->model()->rowCount(), rows + 1);
        const int marker = w.detRowOf("Sport");
        QVERIFY(marker >= 0);
        QVERIFY(w.main->session().changed());
        // A double click on the marker edits it; a text with a control byte is refused.
        w.ui->inputAnswers.push_back(std::string("Bad\x01Text"));
        const size_t asked = w.ui->inputs.size();
        const QPoint at = RowPoint(w.lvDet(), marker);
        QTest::mouseClick(w.lvDet()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(w.lvDet()->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(w.ui->inputs.size(), asked + 1);
        QCOMPARE(w.ui->inputs.back().prefilled, std::string("Sport"));
        QCOMPARE(w.boxTexts().back(), std::string("A marker text cannot contain control characters."));
        QCOMPARE(w.detRowOf("Sport"), marker);
        w.ui->inputAnswers.push_back("Sports");
        w.clickRow(w.lvDet(), marker);
        w.detEntry("DetMarkerEdit")->trigger();
        QCOMPARE(w.detRowOf("Sports"), marker);

        // Ctrl+R renames the entry in this bouquet.
        const int entry = w.detRowOf("Das Erste HD");
        w.clickRow(w.lvDet(), entry);
        w.lvDet()->setFocus();
        w.ui->inputAnswers.push_back("das erste hd");
        QTest::keyClick(w.lvDet(), Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(w.detText(entry, DetCol::Service), QString("das erste hd"));
        // Ctrl+F formats it with the word list of the options.
        w.main->config().FormatWordsList = QStringList{"HD"};
        w.clickRow(w.lvDet(), entry);
        QTest::keyClick(w.lvDet(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(w.detText(entry, DetCol::Service), QString("Das Erste HD"));

        // Markers per satellite and removing the empty ones run from the popup.
        const int before = w.lvDet()->model()->rowCount();
        w.detEntry("DetInsertMarkerPos")->trigger();
        QVERIFY(w.lvDet()->model()->rowCount() > before);
        w.detEntry("Removeemptymarkers1")->trigger();
        QVERIFY(w.lvDet()->model()->rowCount() >= before);
    }
};

KESTROVA_QTEST_MAIN(AlternativesWindowTest)
#include "test_ui_alternatives_window.moc"
