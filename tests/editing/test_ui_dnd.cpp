// Drag and drop in the main window with synthetic drag events: which list accepts which drag, the
// drops into the contents list and onto the tree, a cancelled drag, the auto-scroll timers, and the
// "Create Bouquet" commands with the add-to-bouquet dialog.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <QDir>
#include <QFile>
#include <algorithm>
#include "ListCommands.h"
#include "ListDragDrop.h"
#include "TFormAdd.h"
#include "ui_TFormAdd.h"

#include "lists_ui_support.h"

using namespace kestrova;
using namespace kestrova::ui;
using namespace kestrova::ui::test;

namespace {

const std::string kV4 = KESTROVA_TEST_FIXTURES "/v4";
constexpr Qt::DropActions kActions = Qt::CopyAction | Qt::MoveAction;

bool Enter(QWidget* viewport, QPoint pos, const QMimeData* data) {
    QDragEnterEvent e(pos, kActions, data, Qt::LeftButton, {});
    e.ignore();
    QApplication::sendEvent(viewport, &e);
    return e.isAccepted();
}

bool Move(QWidget* viewport, QPoint pos, const QMimeData* data) {
    QDragMoveEvent e(pos, kActions, data, Qt::LeftButton, {});
    e.ignore();
    QApplication::sendEvent(viewport, &e);
    return e.isAccepted();
}

void Leave(QWidget* viewport) {
    QDragLeaveEvent e;
    QApplication::sendEvent(viewport, &e);
}

// A drop that was taken, as a copy (the source never removes anything itself).
bool Drop(QWidget* viewport, QPoint pos, const QMimeData* data) {
    QDropEvent e(QPointF(pos), kActions, data, Qt::LeftButton, {});
    e.ignore();
    QApplication::sendEvent(viewport, &e);
    return e.isAccepted() && e.dropAction() == Qt::CopyAction;
}

// The whole drag as a user makes it: enter, a move to the drop point, the drop.
bool DragTo(ListDragDrop& drags, DragSource source, QAbstractItemView* target, QPoint pos) {
    std::unique_ptr<QMimeData> data(drags.startDrag(source));
    QWidget* vp = target->viewport();
    bool ok = Enter(vp, pos, data.get()) && Move(vp, pos, data.get()) && Drop(vp, pos, data.get());
    drags.endDrag();
    return ok;
}

QPoint RowPoint(QAbstractItemView* v, int row) {
    const QModelIndex i = v->model()->index(row, 1);
    v->scrollTo(i);
    return v->visualRect(i).center();
}

QPoint NodePoint(ListsWindow& w, const QString& text) {
    const QModelIndex i = w.node(text);
    w.tv()->scrollTo(i);
    return w.tv()->visualRect(i).center();
}

// The tree node under a root by its text.
QModelIndex Child(QTreeView* tv, int root, const QString& text) {
    QAbstractItemModel* m = tv->model();
    const QModelIndex r = m->index(root, 0);
    for (int c = 0; c < m->rowCount(r); ++c)
        if (m->index(c, 0, r).data().toString() == text) return m->index(c, 0, r);
    return {};
}

QStringList Captions(ListsWindow& w) {
    QStringList out;
    for (int r = 0; r < w.lvDet()->model()->rowCount(); ++r)
        out << w.detText(r, DetCol::Service);
    return out;
}

}  // namespace

class DndWindowTest : public QObject {
    Q_OBJECT
  private slots:
    // A service dragged from the services list lands at the row under the pointer, selected; a drop
    // below the last row appends; the set is changed and the counters follow.
    void servicesIntoTheContentsList() {
        ListsWindow w;
        w.show();
        QVERIFY(w.open(kV4));
        ListDragDrop& drags = w.lists().drags();
        const QStringList before = Captions(w);
        QVERIFY(before.size() > 3);

        w.clickRow(w.lvServ(), w.servRowOf("Radio Eins"));
        QVERIFY(DragTo(drags, DragSource::Serv, w.lvDet(), RowPoint(w.lvDet(), 1)));
        QCOMPARE(drags.DragDropType(), std::string("Serv"));
        QStringList want = before;
        want.insert(1, "Radio Eins");
        QCOMPARE(Captions(w), want);
        QVERIFY(w.lvDet()->selectionModel()->isRowSelected(1, {}));
        QVERIFY(w.lvServ()->selectionModel()->selectedRows().isEmpty());
        QVERIFY(w.main->session().changed());
        QCOMPARE(w.form()._lDetT->text(), QString::number(want.size()));
        QCOMPARE(w.boxTexts().back(), std::string("1 Services added to Bouquet Favourites (TV)"));

        // Below the last row: the end of the list.
        w.clickRow(w.lvServ(), w.servRowOf("Cable One"));
        const QPoint below(20, w.lvDet()->viewport()->height() - 3);
        QVERIFY(!w.lvDet()->indexAt(below).isValid());
        QVERIFY(DragTo(drags, DragSource::Serv, w.lvDet(), below));
        QCOMPARE(Captions(w).back(), QString("Cable One"));
    }

    // Each list accepts only the drags its rules allow, and only from this window's lists.
    void acceptanceBySourceAndTarget() {
        ListsWindow w;
        w.show();
        QVERIFY(w.open(kV4));
        ListDragDrop& drags = w.lists().drags();
        QWidget* serv = w.lvServ()->viewport();
        QWidget* det = w.lvDet()->viewport();
        QWidget* tree = w.tv()->viewport();
        const QPoint row = RowPoint(w.lvDet(), 1);

        for (DragSource s : {DragSource::Serv, DragSource::Det, DragSource::Bouq, DragSource::Alt}) {
            std::unique_ptr<QMimeData> data(drags.startDrag(s));
            // Refused at the entry, a drag never moves over or drops onto the services list.
            QVERIFY(!Enter(serv, RowPoint(w.lvServ(), 0), data.get()));
            // Every drag of the window's lists enters the contents list (it scrolls it); only
            // those from the services list and the list itself would be dropped.
            const bool contents = s == DragSource::Serv || s == DragSource::Det;
            QVERIFY(Enter(det, row, data.get()));
            QCOMPARE(Move(det, row, data.get()), contents);
            QCOMPARE(Drop(det, row, data.get()), contents);  // nothing is selected: nothing changes
            drags.endDrag();
        }

        // Data from elsewhere: another program's text, or another window's drag of this program.
        QMimeData text;
        text.setText("Das Erste HD");
        QVERIFY(!Enter(det, row, &text));
        QVERIFY(!Enter(tree, NodePoint(w, "News"), &text));
        QMimeData other;
        other.setData(ListDragDrop::kMimeType, "1:abc;Serv");
        QVERIFY(!Enter(det, row, &other));
        QVERIFY(!Drop(tree, NodePoint(w, "News"), &other));

        // The tree: a bouquet under the pointer; roots never.
        std::unique_ptr<QMimeData> services(drags.startDrag(DragSource::Serv));
        QVERIFY(Enter(tree, NodePoint(w, "News"), services.get()));
        QVERIFY(Move(tree, NodePoint(w, "News"), services.get()));
        QVERIFY(!Move(tree, NodePoint(w, "TV User Bouquets"), services.get()));
        drags.endDrag();
        std::unique_ptr<QMimeData> bouquet(drags.startDrag(DragSource::Bouq));
        QVERIFY(Enter(tree, NodePoint(w, "Radio"), bouquet.get()));
        QVERIFY(Move(tree, NodePoint(w, "Radio"), bouquet.get()));
        QVERIFY(!Move(tree, NodePoint(w, "Radio User Bouquets"), bouquet.get()));
        drags.endDrag();
        QCOMPARE(w.lists().shown().size(), size_t(7));
        QVERIFY(!w.main->session().changed());
    }

    // A drag that leaves without a drop changes nothing.
    void cancelledDragLeavesTheListsAsTheyWere() {
        ListsWindow w;
        w.show();
        QVERIFY(w.open(kV4));
        ListDragDrop& drags = w.lists().drags();
        const QStringList before = Captions(w);
        const size_t rows = w.main->session().set().cdsFTV.size();
        w.clickRow(w.lvServ(), w.servRowOf("Radio Eins"));
        w.clickRow(w.lvDet(), 2);
        std::unique_ptr<QMimeData> data(drags.startDrag(DragSource::Det));
        QVERIFY(Enter(w.lvDet()->viewport(), RowPoint(w.lvDet(), 0), data.get()));
        QVERIFY(Move(w.lvDet()->viewport(), RowPoint(w.lvDet(), 0), data.get()));
        Leave(w.lvDet()->viewport());
        QVERIFY(Enter(w.tv()->viewport(), NodePoint(w, "News"), data.get()));
        QVERIFY(Move(w.tv()->viewport(), NodePoint(w, "News"), data.get()));
        Leave(w.tv()->viewport());
        drags.endDrag();
        QCOMPARE(Captions(w), before);
        QCOMPARE(w.main->session().set().cdsFTV.size(), rows);
        QVERIFY(!w.main->session().changed());
        QVERIFY(w.lvDet()->selectionModel()->isRowSelected(2, {}));
        QCOMPARE(w.lvServ()->selectionModel()->selectedRows().size(), 1);
    }

    // Rows dragged within the contents list land above the row under the pointer.
    void entriesMovedWithinTheContentsList() {
        ListsWindow w;
        w.show();
        QVERIFY(w.open(kV4));
        QStringList want = Captions(w);
        w.clickRow(w.lvDet(), 0);
        QVERIFY(DragTo(w.lists().drags(), DragSource::Det, w.lvDet(), RowPoint(w.lvDet(), 3)));
        want.move(0, 2);
        QCOMPARE(Captions(w), want);
        QCOMPARE(w.detText(2, DetCol::ChannelNr), QString());  // the marker has no number
        QCOMPARE(w.detText(0, DetCol::ChannelNr), QString("1"));
        QVERIFY(w.main->session().changed());
    }

    // Services and entries dropped on a bouquet, a bouquet moved within its root and copied into
    // the other kind, which is then selected and shown.
    void dropsOntoTheTree() {
        ListsWindow w;
        w.show();
        QVERIFY(w.open(kV4));
        ListDragDrop& drags = w.lists().drags();
        FileSet& set = w.main->session().set();
        const int32_t news = set.tree.tv().child(1).data.Number;
        const size_t newsRows = set.cdsFTV.rowsOfSet(news).size();

        w.clickRow(w.lvServ(), w.servRowOf("ZDF"));
        QVERIFY(DragTo(drags, DragSource::Serv, w.tv(), NodePoint(w, "News")));
        QCOMPARE(set.cdsFTV.rowsOfSet(news).size(), newsRows + 1);
        QCOMPARE(w.boxTexts().back(), std::string("1 Services added to Bouquet News"));
        w.clickRow(w.lvDet(), 0);  // the "Main" marker
        QVERIFY(DragTo(drags, DragSource::Det, w.tv(), NodePoint(w, "News")));
        QCOMPARE(set.cdsFTV.rowsOfSet(news).size(), newsRows + 2);
        QCOMPARE(w.lists().shown().size(), size_t(7));

        w.clickNode("News");
        QCOMPARE(w.lists().shown().DetName(), std::string("News"));
        QVERIFY(DragTo(drags, DragSource::Bouq, w.tv(), NodePoint(w, "Favourites (TV)")));
        QCOMPARE(drags.DragDropType(), std::string("Bouq"));
        QCOMPARE(set.tree.tv().child(0).text, std::string("News"));
        QCOMPARE(Child(w.tv(), 0, "News").row(), 0);

        QVERIFY(DragTo(drags, DragSource::Bouq, w.tv(), NodePoint(w, "Radio")));
        QCOMPARE(set.tree.radio().size(), size_t(2));
        const QModelIndex copy = Child(w.tv(), 1, "News");
        QVERIFY(copy.isValid());
        QCOMPARE(w.tv()->currentIndex(), copy);
        QVERIFY(w.lists().shown().shows(BouquetKind::Radio, set.tree.radio().child(0).data.Number));
        QCOMPARE(w.lists().shown().size(), newsRows + 2);
        QCOMPARE(w.boxTexts().back(),
                 std::string("Bouquet News copied from TV User Bouquets to Radio User Bouquets"));
        QCOMPARE(w.form()._lBouqT->text(), QString("4"));
    }

    // Held near an edge during a drag, the contents list scrolls every 100 ms and the tree by
    // lines; the timers stop at the first tick after the drag ended.
    void autoScrollWhileDragging() {
        ListsWindow w;
        w.show();
        KESTROVA_QSKIP_WITHOUT_REAL_SET();
        QVERIFY(w.open(kestrova::test::RealSetPath().string()));
        ListDragDrop& drags = w.lists().drags();
        // The longest TV bouquet, in a short list.
        const BouquetRoot& tv = w.main->session().set().tree.tv();
        size_t longest = 0, most = 0;
        for (size_t i = 0; i < tv.size(); ++i) {
            size_t n = w.main->session().set().cdsFTV.rowsOfSet(tv.child(i).data.Number).size();
            if (n > most) most = n, longest = i;
        }
        w.clickNode(Utf8(tv.child(longest).text));
        w.lvDet()->setMaximumHeight(200);
        w.tv()->setMaximumHeight(200);
        QTest::qWait(50);
        QScrollBar* bar = w.lvDet()->verticalScrollBar();
        QVERIFY(bar->maximum() > 10);
        bar->setValue(bar->maximum() / 2);
        const int start = bar->value();

        std::unique_ptr<QMimeData> data(drags.startDrag(DragSource::Serv));
        QWidget* det = w.lvDet()->viewport();
        QVERIFY(Enter(det, QPoint(40, 10), data.get()));
        QVERIFY(drags.contentsScrollTimer().isActive());
        QTRY_VERIFY_WITH_TIMEOUT(bar->value() <= start - 4, 2000);
        Move(det, QPoint(40, det->height() / 2), data.get());
        QTest::qWait(50);
        const int middle = bar->value();
        QTest::qWait(250);
        QCOMPARE(bar->value(), middle);
        Move(det, QPoint(40, det->height() - 5), data.get());
        QTRY_VERIFY_WITH_TIMEOUT(bar->value() > middle, 2000);

        // The tree scrolls too, also over a node that refuses the drop.
        w.tv()->expandAll();
        QScrollBar* treeBar = w.tv()->verticalScrollBar();
        QVERIFY(treeBar->maximum() > 4);
        treeBar->setValue(treeBar->maximum());
        const int treeStart = treeBar->value();
        QWidget* tree = w.tv()->viewport();
        Enter(tree, QPoint(30, 2), data.get());
        QVERIFY(drags.treeScrollTimer().isActive());
        QTRY_VERIFY_WITH_TIMEOUT(treeBar->value() <= treeStart - 8, 2000);

        drags.endDrag();
        QTRY_VERIFY_WITH_TIMEOUT(!drags.contentsScrollTimer().isActive(), 1000);
        QTRY_VERIFY_WITH_TIMEOUT(!drags.treeScrollTimer().isActive(), 1000);
        QVERIFY(!w.main->session().changed());
    }

    // "Make Bouquet for satellite %" opens the add-to-bouquet dialog with the satellite's name;
    // an empty choice is refused and the dialog stays; a new name makes the bouquet, shown with
    // every service of that position.
    // The add dialog is made with the window's dialogs and takes the window's language.
    void theAddDialogFollowsTheLanguage() {
        ListsWindow w;
        const QString folder = w.dir.path() + "/lng";
        QDir().mkpath(folder);
        QFile lng(folder + "/Deutsch.lng");
        QVERIFY(lng.open(QIODevice::WriteOnly));
        lng.write("V1.2.3.4\r\npFormAdd.bCancel.Caption=Abbrechen\r\n");
        lng.close();
        w.context.languageFolders = QStringList{folder};
        w.show();
        TFormAdd& d = w.lists().formAdd();
        const std::vector<QWidget*> windows = w.main->translatedWindows();
        QVERIFY(std::find(windows.begin(), windows.end(), &d) != windows.end());
        QCOMPARE(d.form().bCancel->text(), QString("Cancel"));
        w.main->fmLanguageClick("Deutsch");
        QCOMPARE(d.form().bCancel->text(), QString("Abbrechen"));
        w.main->fmLanguageClick("English");
        QCOMPARE(d.form().bCancel->text(), QString("Cancel"));
    }

    void makeBouquetForThisSatelliteWithTheDialog() {
        ListsWindow w;
        w.show();
        QVERIFY(w.open(kV4));
        w.clickRow(w.lvServ(), w.servRowOf("ZDF"));
        ServicesCommands& menu = w.lists().preparedServicesPopup();
        QVERIFY(menu.action("MakeBouquetForThisSatellite")->isEnabled());
        QCOMPARE(menu.action("MakeBouquetForThisSatellite")->text(),
                 QString("Make Bouquet for satellite Astra 1KR/1L/1M/1N (19.2E)"));

        bool stayedOpen = false;
        QString proposal;
        QTimer::singleShot(0, [&] {
            TFormAdd& d = w.lists().formAdd();
            proposal = d.form().eBouquet->text();
            d.form().eBouquet->clear();
            QTest::mouseClick(d.form().bOK, Qt::LeftButton);
            stayedOpen = d.isVisible();
            QTest::keyClicks(d.form().eBouquet, "@Mine");
            QTest::mouseClick(d.form().bOK, Qt::LeftButton);
        });
        menu.action("MakeBouquetForThisSatellite")->trigger();
        QCOMPARE(proposal, QString("@Astra 1KR/1L/1M/1N (19.2E)"));
        QVERIFY(stayedOpen);
        QCOMPARE(w.lists().formAdd().windowTitle(), QString("Add to bouquet"));
        QVERIFY(!w.lists().formAdd().isVisible());
        QCOMPARE(w.boxTexts().front(), std::string("No selection made and no new Bouquet name provided!"));
        QCOMPARE(w.boxTexts().back(), std::string("4 Services added to Bouquet @Mine"));
        QVERIFY(Child(w.tv(), 2, "@Mine").isValid());
        QCOMPARE(w.tv()->currentIndex(), Child(w.tv(), 2, "@Mine"));
        QCOMPARE(Captions(w),
                 (QStringList{"Das Erste HD", "Radio Eins", "ZDF",
                              Utf8("\xD0\x9D\xD0\xBE\xD0\xB2\xD0\xBE\xD1\x81\xD1\x82\xD0\xB8")}));
        QVERIFY(w.main->session().changed());

        // Again, choosing the existing bouquet in the list: nothing twice.
        QTimer::singleShot(0, [&] {
            TFormAdd& d = w.lists().formAdd();
            d.form().eBouquet->setText("typed");
            d.form().lbBouquets->setCurrentRow(0);
            QCOMPARE(d.form().eBouquet->text(), QString());
            QTest::mouseClick(d.form().bOK, Qt::LeftButton);
        });
        w.clickRow(w.lvServ(), w.servRowOf("ZDF"));
        w.lists().preparedServicesPopup().action("MakeBouquetForThisSatellite")->trigger();
        QCOMPARE(w.boxTexts().back(), std::string("0 Services added to Bouquet @Mine"));
        QCOMPARE(w.lists().shown().size(), size_t(4));
    }

    // The "for each" commands from the popup: bouquets per satellite (Providers opened) and per
    // package, the first TV bouquet shown afterwards.
    void makeBouquetsPerSatelliteAndPackage() {
        ListsWindow w;
        w.show();
        QVERIFY(w.open(kV4));
        w.lvServ()->selectAll();
        ServicesCommands& menu = w.lists().preparedServicesPopup();
        QVERIFY(menu.action("MakeBouquetForEachSatellite")->isEnabled());
        QVERIFY(!menu.action("MakeBouquetForThisSatellite")->isEnabled());
        w.tv()->collapseAll();
        menu.action("MakeBouquetForEachSatellite")->trigger();
        const FileSet& set = w.main->session().set();
        QCOMPARE(set.tree.providers().size(), size_t(3));
        QVERIFY(Child(w.tv(), 2, "@Astra 1KR/1L/1M/1N (19.2E)").isValid());
        QVERIFY(Child(w.tv(), 2, "@Cable").isValid());
        QVERIFY(Child(w.tv(), 2, "@Terrestrial").isValid());
        QVERIFY(w.tv()->isExpanded(w.tv()->model()->index(2, 0)));
        QVERIFY(w.lists().shown().shows(BouquetKind::TV, set.tree.tv().child(0).data.Number));
        QCOMPARE(w.tv()->currentIndex(), Child(w.tv(), 0, "Favourites (TV)"));
        QVERIFY(w.boxTexts().back().starts_with(
            "6 services added to bouquets per satellite.\n\n3 new bouquets created:\n"));

        w.lvServ()->selectAll();
        w.lists().preparedServicesPopup().action("MakeBouquetForEachPackage")->trigger();
        QCOMPARE(set.tree.providers().size(), size_t(9));
        QVERIFY(Child(w.tv(), 2, "ARD").isValid());
        w.clickRow(w.lvServ(), w.servRowOf("ZDF"));
        w.lists().preparedServicesPopup().action("MakeBouquetForThisPackage")->trigger();
        QCOMPARE(w.boxTexts().back(), std::string("0 Services added to Bouquet ZDF"));
        QCOMPARE(set.tree.providers().size(), size_t(9));
    }
};

KESTROVA_QTEST_MAIN(DndWindowTest)
#include "test_ui_dnd.moc"
