// The comparison dialog on the offscreen platform: its rows, columns, colours and ticks, sorting by
// a header click, the space bar and the tick buttons, the merge button, the empty comparison, and
// its stored place and size.
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "CompareCommandsUi.h"
#include "CompareTestSupport.h"
#include "ListColors.h"
#include "SettingsStore.h"
#include "TFormCompareSet.h"
#include "ui_TFormCompareSet.h"

using namespace kestrova;
using namespace kestrova::ui;

namespace {

// Applies the edits one after another, each to the result of the one before, and changes only the
// first match. A text that is not found leaves the string as it is.
std::string Replaced(std::string text, const std::vector<std::pair<std::string, std::string>>& edits) {
    for (const auto& [from, to] : edits) {
        size_t at = text.find(from);
        if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    return text;
}

// A loaded v4 set and the newer file: ZDF renamed, "Cable One" gone, three services added.
struct Scene {
    test::LoadedSet loaded{"v4"};
    test::TempDir otherDir;
    OtherSet other;
    Config config;

    // With identical set, the file gets the loaded set's own text and the comparison has nothing
    // to show. Otherwise the edits lead to five rows: one deletion, three additions and one
    // update. The transponder for "West One" has to be added along with it, since a service
    // without its transponder is an entry with errors.
    explicit Scene(bool identical = false) {
        std::string text = loaded.servicesText();
        if (!identical)
            text = Replaced(text,
                            {{"end\nservices\n",
                              "0ce40000:0001:0002\n\ts 11000000:27500000:0:3:-300:2:0\n/\nend\nservices\n"},
                             {"\nZDF\n", "\nZDF HD\n"},
                             {"0011:ffff0000:0005:0001:1:0\nCable One\np:Kabel\n", ""},
                             {"\nend\nEdited",
                              "\n0012:ffff0000:0005:0001:1:0\nCable Two\np:Kabel\n"
                              "0013:eeee0000:0001:0001:1:0\nDVB-T Zwei\np:Terra\n"
                              "0001:0ce40000:0001:0002:1:0\nWest One\np:West\nend\nEdited"}});
        const std::string file = (otherDir.path() / "lamedb").string();
        test::WriteFile(file, text);
        // Reads through the same scripted user interface that the dialog gets later, so a box
        // raised while reading would count in the tests that expect exactly one or none.
        ReadOtherServices(file, loaded.set(), other, loaded.options, loaded.ui);
    }
};

// The enumeration value serves as the column number, so its order must match the columns of the
// model. An index out of range gives an empty text.
QString Cell(const QAbstractItemModel& m, int row, DiffCol col, int role = Qt::DisplayRole) {
    return m.index(row, static_cast<int>(col)).data(role).toString();
}

// Asks the first column only, which stands for the whole row in these tests.
QColor Colour(const QAbstractItemModel& m, int row, int role) {
    return m.index(row, 0).data(role).value<QColor>();
}

// Follows the order of the model, so after a header click it shows the sorted order.
QStringList Names(const QAbstractItemModel& m) {
    QStringList names;
    for (int r = 0; r < m.rowCount(); ++r)
        names << Cell(m, r, DiffCol::Name);
    return names;
}

// The tick belongs to the first column, the one with the service name; the other columns are not
// asked.
bool Ticked(const QAbstractItemModel& m, int row) {
    return m.index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

// Clicks the middle of the section, away from the edges, where a press would resize the column.
// The position is that in the viewport, which allows for scrolling, and the event goes to the
// viewport because that is the widget that receives the mouse.
void ClickHeader(QTreeView* view, int section) {
    QHeaderView* h = view->header();
    QPoint at(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
}

}  // namespace

// Qt Test runs each private slot as a test of its own. Each builds a fresh scene, so a merge or a
// setting in one cannot reach the next.
class CompareDialogTest : public QObject {
    Q_OBJECT
  private slots:
    void rowsShowEveryDifferenceWithColumnsColoursAndTicks() {
        Scene s;
        TFormCompareSet dialog(s.loaded.set(), s.loaded.ui, s.config, nullptr, s.loaded.hooks);
        // Fills the model without making the window visible, which is enough for reading cells.
        // The tests that send clicks or keys to the dialog also call show.
        dialog.FormShow(s.loaded.set().Dir, s.other);
        const QAbstractItemModel& m = dialog.model();

        QCOMPARE(Names(m), QStringList({"Cable One", "Cable Two", "DVB-T Zwei", "West One", "ZDF HD"}));
        QCOMPARE(m.columnCount(), 14);
        QCOMPARE(m.headerData(0, Qt::Horizontal).toString(), QString("Servicename"));
        QCOMPARE(m.headerData(3, Qt::Horizontal).toString(), QString("Satpos"));
        QCOMPARE(m.headerData(13, Qt::Horizontal).toString(), QString("Old Servicename / Package"));
        QCOMPARE(Cell(m, 0, DiffCol::Action), QString("Delete"));
        QCOMPARE(Cell(m, 0, DiffCol::Satpos), QString("Cable"));
        QCOMPARE(Cell(m, 2, DiffCol::Satpos), QString("Terrestrial"));
        // The position -300 is shown in degrees with one decimal. The expected text is built with
        // the current locale, so the test also holds where the decimal sign is a comma.
        QCOMPARE(Cell(m, 3, DiffCol::Satpos), QLocale().toString(-30.0, 'f', 1));
        // Identifiers are shown in decimal although the services file writes them in hexadecimal:
        // this one reads 216268800, and the TSID 0401 further down reads 1025.
        QCOMPARE(Cell(m, 3, DiffCol::Namespace), QString::number(0x0ce40000));
        QCOMPARE(Cell(m, 3, DiffCol::Frequency), QString("11000000"));
        QCOMPARE(Cell(m, 3, DiffCol::Symbolrate), QString("27500000"));
        QCOMPARE(Cell(m, 3, DiffCol::Type), QString("TV"));
        QCOMPARE(Cell(m, 4, DiffCol::Action), QString("Update"));
        QCOMPARE(Cell(m, 4, DiffCol::OldNamePackage), QString("ZDF/ZDF"));
        QCOMPARE(Cell(m, 4, DiffCol::SID), QString("2"));
        QCOMPARE(Cell(m, 4, DiffCol::TSID), QString("1025"));

        // Deletions start unticked, so merging without a further choice adds and updates but
        // removes nothing.
        QVERIFY(!Ticked(m, 0));
        QVERIFY(Ticked(m, 1) && Ticked(m, 4));
        // The colour tells the action apart: grey for a deletion that is not ticked, green for an
        // addition, blue for an update.
        QCOMPARE(Colour(m, 0, Qt::ForegroundRole), QColor(160, 160, 164));
        QCOMPARE(Colour(m, 1, Qt::ForegroundRole), QColor(0, 128, 0));
        QCOMPARE(Colour(m, 4, Qt::ForegroundRole), QColor(0, 0, 255));
        // Rows alternate between the configured colour, beginning with row 0, and white.
        QCOMPARE(Colour(m, 0, Qt::BackgroundRole), StoredColour(static_cast<uint32_t>(s.config.RowColor)));
        QCOMPARE(Colour(m, 1, Qt::BackgroundRole), QColor(Qt::white));
        // A ticked deletion is red.
        QVERIFY(const_cast<QAbstractItemModel&>(m).setData(m.index(0, 0), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(Colour(m, 0, Qt::ForegroundRole), QColor(255, 0, 0));

        QCOMPARE(dialog.form().eNewBouquetName->text(), QString("@Kestrova Compare"));
        QCOMPARE(dialog.form().lActiveDir->text(), QString::fromStdString(s.loaded.set().Dir));
        QCOMPARE(dialog.form().lCompareDir->text(), QString::fromStdString(s.other.file));
        QCOMPARE(dialog.windowTitle(), QString("Compare active set with other set"));
        // As the default button it is also pressed by the Enter key.
        QVERIFY(dialog.form().bImport->isDefault());
        QVERIFY(s.loaded.ui.boxes.empty());
    }

    void headerClicksSpaceBarAndTickButtons() {
        Scene s;
        TFormCompareSet dialog(s.loaded.set(), s.loaded.ui, s.config, nullptr, s.loaded.hooks);
        dialog.FormShow(s.loaded.set().Dir, s.other);
        dialog.show();
        // Clicks need the header's final geometry and a window that takes input, so the test waits
        // until the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTreeView* view = dialog.form().lvDiff;
        const QAbstractItemModel& m = dialog.model();

        // West comes first, then east, terrestrial and cable. The two cable rows tie and keep the
        // name order from before the click.
        ClickHeader(view, static_cast<int>(DiffCol::Satpos));
        QCOMPARE(Names(m), QStringList({"West One", "ZDF HD", "DVB-T Zwei", "Cable One", "Cable Two"}));
        ClickHeader(view, static_cast<int>(DiffCol::Satpos));  // ascending only
        QCOMPARE(Names(m), QStringList({"West One", "ZDF HD", "DVB-T Zwei", "Cable One", "Cable Two"}));
        ClickHeader(view, static_cast<int>(DiffCol::Name));
        QCOMPARE(Names(m), QStringList({"Cable One", "Cable Two", "DVB-T Zwei", "West One", "ZDF HD"}));

        // The space bar flips every selected row and goes no further.
        view->setFocus();
        // The Select flag adds to the selection without clearing it, so after the second call both
        // rows are selected, each over its full width.
        view->selectionModel()->select(m.index(0, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        view->selectionModel()->select(m.index(1, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Each selected row is flipped on its own and not set to a common state: the deletion in
        // row 0 becomes ticked, the addition in row 1 loses its tick, and row 2, which is not
        // selected, keeps its own.
        QTest::keyClick(view, Qt::Key_Space);
        QVERIFY(Ticked(m, 0));
        QVERIFY(!Ticked(m, 1));
        QVERIFY(Ticked(m, 2));

        QTest::mouseClick(dialog.form().bUncheckAll, Qt::LeftButton);
        for (int r = 0; r < m.rowCount(); ++r)
            QVERIFY(!Ticked(m, r));
        // The buttons act on every row whatever is selected, and ticking all includes the
        // deletion, which starts unticked.
        QTest::mouseClick(dialog.form().bCheckAll, Qt::LeftButton);
        for (int r = 0; r < m.rowCount(); ++r)
            QVERIFY(Ticked(m, r));
        dialog.reject();
    }

    void theMergeButtonMergesTheTickedRowsAndCloses() {
        Scene s;
        FileSet& set = s.loaded.set();
        // Taken before the merge, because the set is changed in place and both numbers are
        // compared afterwards.
        const int32_t high = set.HighAceNr;
        const size_t providers = set.tree.providers().size();
        TFormCompareSet dialog(set, s.loaded.ui, s.config, nullptr, s.loaded.hooks);
        dialog.FormShow(set.Dir, s.other);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Clearing every tick first leaves "West One" as the only row to merge, so the counts are
        // known exactly: one added, none updated.
        QTest::mouseClick(dialog.form().bUncheckAll, Qt::LeftButton);
        // Looked up by name because the row number depends on the sorting.
        const int west = static_cast<int>(Names(dialog.model()).indexOf("West One"));
        QVERIFY(dialog.model().setData(dialog.model().index(west, 0), Qt::Checked, Qt::CheckStateRole));
        // With an empty name the merge makes no provider bouquet, which the unchanged number of
        // providers confirms further down.
        dialog.form().eNewBouquetName->clear();

        QTest::mouseClick(dialog.form().bImport, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.lastCounts().added, 1);
        QCOMPARE(dialog.lastCounts().updated, 0);
        const ServiceRow* added = set.cdsSERV.get(ServiceKey{1, 0x0ce40000, 1, 2, 1});
        QVERIFY(added);
        // An added service takes the number after the highest one in use, and the set's highest
        // number moves up with it.
        QCOMPARE(added->servAceNr, high + 1);
        QCOMPARE(set.HighAceNr, high + 1);
        // The row renaming this service to "ZDF HD" was not ticked, so the old name must still be
        // there.
        QCOMPARE(set.cdsSERV.get(ServiceKey{2, 0x00c00000, 0x0401, 1, 1})->servName, std::string("ZDF"));
        QCOMPARE(set.tree.providers().size(), providers);
        QVERIFY(s.loaded.hooks.changed > 0);
        QCOMPARE(s.loaded.ui.boxes.size(), size_t(1));
        QVERIFY(s.loaded.ui.boxes[0].text.find("1 services added to active fileset") != std::string::npos);
    }

    void anEmptyComparisonSaysSoAndShowsNoRows() {
        Scene s(true);
        TFormCompareSet dialog(s.loaded.set(), s.loaded.ui, s.config, nullptr, s.loaded.hooks);
        dialog.FormShow(s.loaded.set().Dir, s.other);
        QCOMPARE(dialog.model().rowCount(), 0);
        // The message comes from filling the dialog itself, with no button pressed.
        QCOMPARE(s.loaded.ui.boxes.size(), size_t(1));
        QCOMPARE(s.loaded.ui.boxes[0].kind, BoxKind::Info);
        QCOMPARE(s.loaded.ui.boxes[0].text,
                 std::string(
                     "No differences found between loaded file-set and the services file from the Dreambox"));
    }

    void placeAndSizeAreStoredWhenClosedAndRestored() {
        Scene s;
        test::TempDir iniDir;
        SettingsStore store(QString::fromStdString((iniDir.path() / "Kestrova.ini").string()));
        CompareDialogState state;
        CompareDialogLinks links;
        // The store keeps the place and size. Both dialogs of this test get the same links, so the
        // second one finds what the first one left.
        links.store = &store;
        links.state = &state;
        const int32_t high = s.loaded.set().HighAceNr;
        {
            // The inner block destroys the first dialog before the store is read and the second
            // dialog is made.
            TFormCompareSet dialog(s.loaded.set(), s.loaded.ui, s.config, nullptr, s.loaded.hooks, links);
            dialog.FormShow(s.loaded.set().Dir, s.other);
            // The size used when nothing is stored yet. The new size below differs from it, so a
            // restored one cannot be mistaken for it.
            QCOMPARE(dialog.size(), QSize(1000, 600));
            dialog.resize(700, 400);
            dialog.move(50, 60);
            dialog.reject();
        }
        // The fallback of 0 matches none of the expected values, so a key that was not written
        // fails the check.
        QCOMPARE(store.readInteger("FormCompareSet.Width", 0, false), 700);
        QCOMPARE(store.readInteger("FormCompareSet.Height", 0, false), 400);
        QCOMPARE(store.readInteger("FormCompareSet.Left", 0, false), 50);
        QCOMPARE(store.readInteger("FormCompareSet.Top", 0, false), 60);
        QCOMPARE(s.loaded.set().HighAceNr, high);  // cancelled: nothing merged

        TFormCompareSet again(s.loaded.set(), s.loaded.ui, s.config, nullptr, s.loaded.hooks, links);
        again.FormShow(s.loaded.set().Dir, s.other);
        QCOMPARE(again.size(), QSize(700, 400));
        QCOMPARE(again.pos(), QPoint(50, 60));
    }
    void aRefusedBouquetNameKeepsTheDialogOpen() {
        Scene s;
        TFormCompareSet dialog(s.loaded.set(), s.loaded.ui, s.config, nullptr, s.loaded.hooks);
        dialog.FormShow(s.loaded.set().Dir, s.other);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const size_t services = s.loaded.set().cdsSERV.size();
        // Each x takes one byte, so the name has 300 bytes where 254 are allowed.
        dialog.form().eNewBouquetName->setText(QString(300, QChar('x')));
        QTest::mouseClick(dialog.form().bImport, Qt::LeftButton);
        // The name is checked before anything is merged: the dialog stays open for another try, no
        // service is added and no change is reported.
        QVERIFY(dialog.isVisible());
        QCOMPARE(s.loaded.set().cdsSERV.size(), services);
        QCOMPARE(s.loaded.ui.boxes.size(), size_t(1));
        QCOMPARE(s.loaded.ui.boxes[0].text,
                 std::string("A provider bouquet name can have at most 254 bytes."));
        QCOMPARE(s.loaded.hooks.changed, 0);
        dialog.reject();
    }

    // The command with a chosen file: the modal dialog is answered as a user would.
    void theFileCommandMergesOnTheButtonAndNotOnEscape() {
        Scene s;
        CompareDialogState state;
        CompareTargets targets{s.loaded.set(), s.loaded.ui, s.config, s.loaded.hooks, {}};
        // The links start out empty and only the state is filled in, so this test works without a
        // settings store.
        targets.links.state = &state;
        const int32_t high = s.loaded.set().HighAceNr;
        // Has to be called before the command, which does not return while its modal dialog is
        // open. The timer fires once the dialog's own event loop runs, when the dialog is the
        // active modal widget. The choice is captured by value because the lambda runs after this
        // function has returned.
        auto answer = [](bool merge) {
            QTimer::singleShot(0, [merge] {
                auto* dialog = qobject_cast<TFormCompareSet*>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                if (merge)
                    QTest::mouseClick(dialog->form().bImport, Qt::LeftButton);
                else
                    QTest::keyClick(dialog, Qt::Key_Escape);
            });
        };
        answer(false);
        // The command reads the file again by its path; of the scene's other set only the file
        // name is used here.
        QVERIFY(!runCompareWithFile(nullptr, targets, s.other.file));
        QCOMPARE(s.loaded.set().HighAceNr, high);
        QCOMPARE(s.loaded.hooks.changed, 0);
        // The state is marked even though this first dialog was left with Escape.
        QVERIFY(state.shownBefore);

        answer(true);
        QVERIFY(runCompareWithFile(nullptr, targets, s.other.file));
        // The ticks are left as they start, so all three additions are merged and take three new
        // numbers. The renamed ZDF keeps its own, and the unticked deletion does nothing.
        QCOMPARE(s.loaded.set().HighAceNr, high + 3);
        QVERIFY(s.loaded.session.changed());
        QVERIFY(s.loaded.set().cdsSERV.get(ServiceKey{1, 0x0ce40000, 1, 2, 1}));
    }
    void textsAreTranslatedAsTheDialogsWindow() {
        Scene s;
        Translator german;
        // The same word is given for two windows. The dialog must use the entry under its own
        // name, so "falsch" would show that the wrong one was picked.
        german.setLanguage("Deutsch", {{"mFormCompareSet.message.Servicename", "Sendername"},
                                       {"mFormCompareSet.message.Add", "Neu"},
                                       {"mFormMain.message.Add", "falsch"}});
        CompareDialogLinks links;
        links.translator = &german;
        TFormCompareSet dialog(s.loaded.set(), s.loaded.ui, s.config, nullptr, s.loaded.hooks, links);
        dialog.FormShow(s.loaded.set().Dir, s.other);
        QCOMPARE(dialog.model().headerData(0, Qt::Horizontal).toString(), QString("Sendername"));
        // This caption has no entry in the translation and stays as it is.
        QCOMPARE(dialog.model().headerData(1, Qt::Horizontal).toString(), QString("Package"));
        // Row 1 is "Cable Two", an addition, so its action shows the translated word.
        QCOMPARE(Cell(dialog.model(), 1, DiffCol::Action), QString("Neu"));
    }
};

QTEST_MAIN(CompareDialogTest)
#include "test_ui_compare.moc"
