// The IPTV, picon and periphery commands wired into a real main window with the editing lists:
// popup entries, keys and menu items run their commands and follow their enable rules.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <filesystem>
#include <optional>

#include "ContentsModel.h"
#include "EditingLists.h"
#include "HintPanel.h"
#include "IptvPiconCommands.h"
#include "ListCommands.h"
#include "ListHints.h"
#include "MainForm.h"
#include "PeripheryCommands.h"
#include "PiconNames.h"
#include "Picons.h"
#include "TestSupport.h"
#include "test_ui_support.h"

using namespace kestrova;
using namespace kestrova::ui;
using namespace kestrova::ui::test;
namespace fs = std::filesystem;

namespace {

// A main window with the editing lists over a copy of a fixture set, its picon folder its own.
struct ToolsFixture {
    // Prepares folders and settings first, then builds the window, installs the commands, creates
    // the dialogs, shows the window and opens the set last, when everything that reacts to a
    // loaded set is in place.
    explicit ToolsFixture(const char* fixture, const std::function<void(SettingsStore&)>& more = {})
        : settings(dir.path() + "/Kestrova.ini"),
          context{settings, secrets, config, QStringList{dir.path() + "/lng"}, "1.2.3.4"} {
        // The tests change the set, so they work on a copy and leave the fixture alone.
        CopySet(kestrova::test::FixturePath(fixture).string(), dir.path() + "/set");
        settings.writeString("Global Path Data", dir.path() + "/set");
        settings.writeString("Local Path Picons", dir.path() + "/picons/");
        // Runs before the window is built, so a test's own settings already count at start-up.
        if (more) more(settings);
        main = std::make_unique<TFormMain>(
            context,
            [this](TFormMain& m) {
                auto p = std::make_unique<ScriptedQtUi>(m);
                // Ownership goes to the window with the return; the raw pointer lets tests read
                // the recorded questions and boxes while the window lives.
                ui = p.get();
                return p;
            },
            &MakeEditingLists);
        iptv = InstallIptvPiconCommands(*main);
        periphery = InstallPeripheryCommands(*main);
        main->createDialogs();
        main->FormShow();
        main->show();
        main->session().openFolder((dir.path() + "/set").toStdString());
    }
    // The unchecked cast holds because the constructor passes MakeEditingLists as the factory for
    // the lists.
    EditingLists& lists() { return static_cast<EditingLists&>(main->lists()); }
    // Finds the action by object name; an unknown name gives null, and the callers use the result
    // directly.
    QAction* action(const char* name) { return main->findChild<QAction*>(name); }
    // The same folder as the picon setting written in the constructor, so files put here are the
    // ones the window finds.
    fs::path picons() const { return fs::path(dir.path().toStdString()) / "picons"; }
    // Shows the first bouquet of the TV root.
    void showFirstTvBouquet() {
        QTreeView* tv = main->findChild<QTreeView*>("tv");
        // The inner index is the first top row, the TV root; the outer one is its first child.
        const QModelIndex b = tv->model()->index(0, 0, tv->model()->index(0, 0));
        tv->setCurrentIndex(b);
        // Clicks the middle of the row, so the bouquet opens the way it does for a user and not
        // just through a changed selection.
        QTest::mouseClick(tv->viewport(), Qt::LeftButton, {}, tv->visualRect(b).center());
    }

    // The order of the members matters: the settings need the folder's path, and the context is
    // built from settings, secrets and config. Destruction runs backwards, so the window goes
    // before all of them.
    QTemporaryDir dir;
    SettingsStore settings;
    SecretStore secrets{std::make_unique<MemorySecretBackend>()};
    Config config;
    ShellContext context;
    ScriptedQtUi* ui = nullptr;
    std::unique_ptr<TFormMain> main;
    IptvPiconCommands* iptv = nullptr;
    PeripheryCommands* periphery = nullptr;
};

// Writes a small solid red picture, a colour the paint test can look for, and creates the folder
// if needed. A failed QVERIFY here marks the test as failed but leaves only this helper, not the
// calling test.
void WritePng(const fs::path& file) {
    fs::create_directories(file.parent_path());
    QImage image(20, 12, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(QString::fromStdString(file.string()), "PNG"));
}

}  // namespace

// Each slot starts a complete window over a fresh copy of a set, so changes to files, config or
// clipboard contents are prepared anew where they matter.
class TestUiListTools : public QObject {
    Q_OBJECT
  private slots:
    void iptvSubmenuPastesFromThePopupAndCtrlB();
    void piconRemovalAndCleanUpMoveFilesToBackup();
    void contentsListPaintsPiconsWhenShown();
    void versionSwitchTogglesFoldersAndIsOffForVersion3();
    void treeCleanUpAndFileInfoRun();
    void listHintsShowTextAndPiconAndFollowShowDetHint();
};

void TestUiListTools::iptvSubmenuPastesFromThePopupAndCtrlB() {
    ToolsFixture fx("v4");
    QVERIFY(fx.main->session().loaded());
    fx.showFirstTvBouquet();
    const size_t before = fx.lists().shown().size();

    // One valid stream line and one line that is none: the list must grow by exactly one row, so
    // the second line is skipped.
    QApplication::clipboard()->setText(
        "#SERVICE 4097:0:1:0:0:0:0:0:0:0:http%3a//127.0.0.1/a.ts:Stream A\n"
        "not a bouquet line\n");
    // Asks for the popup in its prepared state, as the enable rules depend on the selection and
    // the clipboard at that moment.
    ContentsCommands& popup = fx.lists().preparedContentsPopup();
    QVERIFY(popup.action("DetIPTV")->isVisible());
    QVERIFY(popup.action("StreamEdit_Add")->isEnabled());
    QVERIFY(!popup.action("StreamEdit_Edit")->isEnabled());  // nothing selected
    QVERIFY(popup.action("IPTVClipboard")->isEnabled());
    popup.action("IPTVClipboard")->trigger();
    QCOMPARE(fx.lists().shown().size(), before + 1);
    QVERIFY(fx.main->session().changed());

    // The same through the contents list's key.
    QApplication::clipboard()->setText("#SERVICE 4097:0:1:0:0:0:0:0:0:0:http%3a//127.0.0.1/b.ts:Stream B\n");
    QTableView* det = fx.main->findChild<QTableView*>("lvDet");
    // The shortcut belongs to the contents list, so the list takes the focus before the key is
    // sent.
    det->setFocus();
    QTest::keyClick(det, Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(fx.lists().shown().size(), before + 2);

    // With the clipboard empty the paste is off.
    QApplication::clipboard()->clear();
    // The popup is prepared again, because the earlier state was worked out with text on the
    // clipboard.
    QVERIFY(!fx.lists().preparedContentsPopup().action("IPTVClipboard")->isEnabled());
}

void TestUiListTools::piconRemovalAndCleanUpMoveFilesToBackup() {
    ToolsFixture fx("v4");
    QTableView* serv = fx.main->findChild<QTableView*>("lvServ");
    serv->setFocus();
    serv->selectRow(0);
    // Takes the service through the list's own selection, so the picon is made for the very entry
    // the command will act on.
    const ServiceRow& s = fx.lists().services().service(fx.lists().services().selection().front());
    const std::string stem = PiconStem(ServiceKey{s.servSID, s.servUniq, s.servTSID, s.servNID, s.servType});
    WritePng(fx.picons() / (stem + ".png"));
    // A picon of no service of the set.
    const std::string orphan = PiconStem(ServiceKey{0x7777, 0x1230000, 0x77, 0x1, 1});
    WritePng(fx.picons() / (orphan + ".png"));
    // Loads the picon into the cache first. Only then does the null after the removal show that
    // the command dropped the cached copy as well as moving the file.
    QVERIFY(fx.iptv->cache().picon(stem) != nullptr);

    QAction* remove = fx.lists().preparedServicesPopup().action("RemovePiconServ");
    QVERIFY(remove->isEnabled());
    remove->trigger();
    // The file is moved and not deleted: it has to be gone here and present in the backup folder.
    QVERIFY(!fs::exists(fx.picons() / (stem + ".png")));
    QVERIFY(fs::exists(fx.picons() / "backup" / (stem + ".png")));
    QVERIFY(fx.iptv->cache().picon(stem) == nullptr);

    // By now the only picon left outside the backup folder is the orphan, which is what the
    // clean-up has to find.
    QAction* cleanUp = fx.action("fmPiconCleanup");
    QVERIFY(cleanUp->isEnabled());
    cleanUp->trigger();
    QVERIFY(!fs::exists(fx.picons() / (orphan + ".png")));
    QVERIFY(fs::exists(fx.picons() / "backup" / (orphan + ".png")));
}

// Puts a red picon on the first real entry of a bouquet, grabs the list as an image and looks for
// the red in the name column and nowhere in the number column.
void TestUiListTools::contentsListPaintsPiconsWhenShown() {
    ToolsFixture fx("v4", [](SettingsStore& s) {
        s.writeBool("PiconActivate", true);
        s.writeInteger("PiconDim", 3);
    });
    QVERIFY(fx.iptv->piconsShown());
    fx.showFirstTvBouquet();
    const ShownBouquet& shown = fx.lists().shown();
    std::optional<size_t> entry;
    // Markers are passed over; the loop ends at the first entry that is a service, and the check
    // below fails if there is none.
    for (size_t i = 0; i < shown.size() && !entry; ++i)
        if (!shown.row(i).isMarker()) entry = i;
    QVERIFY(entry);
    const DetRow& row = shown.row(*entry);
    // An entry's file name depends on its reference type too, so it is built from the key together
    // with T and RefType.
    const std::string stem = PiconStem(row.key(), PiconRefType(row.T, row.RefType));
    WritePng(fx.picons() / (stem + ".png"));
    // The list may have asked for this picon before the file existed, and the cache remembers
    // misses; without this the new file would stay unseen.
    fx.iptv->cache().forget(stem);

    QTableView* det = fx.main->findChild<QTableView*>("lvDet");
    const PiconSize size = fx.iptv->cache().size();
    QVERIFY(det->rowHeight(static_cast<int>(*entry)) >= size.height);
    const int r = static_cast<int>(*entry);
    const int nameColumn = *ContentsModel::columnFor(DetCol::Service);
    // The row must be inside the viewport, or its rectangle would lie outside the grabbed image.
    det->scrollTo(det->model()->index(r, nameColumn));
    const QRect cell = det->visualRect(det->model()->index(r, nameColumn));
    const QImage shot = det->viewport()->grab().toImage();
    // The middle of the picon: two pixels of margin, then half its width. A width of 50 gives 27
    // pixels from the left edge of the cell.
    const QColor mid = shot.pixelColor(cell.left() + 2 + size.width / 2, cell.center().y());
    // Limits instead of an exact red leave room for small differences from scaling and painting.
    QVERIFY2(mid.red() > 200 && mid.green() < 60 && mid.blue() < 60, qPrintable(mid.name()));
    // The number column keeps its text: no picon pixel over it.
    const QRect number =
        det->visualRect(det->model()->index(r, *ContentsModel::columnFor(DetCol::ChannelNr)));
    QVERIFY(number.right() < cell.left());
    // Walks the middle line of the number cell pixel by pixel and names the x position of the
    // first red one.
    for (int x = number.left(); x <= number.right(); ++x) {
        const QColor c = shot.pixelColor(x, number.center().y());
        QVERIFY2(!(c.red() > 200 && c.green() < 60 && c.blue() < 60), qPrintable(QString::number(x)));
    }
}

void TestUiListTools::versionSwitchTogglesFoldersAndIsOffForVersion3() {
    {
        ToolsFixture fx("v4");
        QAction* toggle = fx.action("fmSwitchVersion2and3");
        QVERIFY(toggle->isEnabled());
        // The first switch takes version 4 to 2 and changes the receiver folders with it; the
        // second one restores both.
        toggle->trigger();
        QCOMPARE(fx.main->session().set().SettingsVersion, 2);
        QCOMPARE(fx.main->config().PathServices, QString("/var/tuxbox/config/enigma/"));
        QCOMPARE(fx.main->config().PathSatellites, QString("/var/etc/"));
        QVERIFY(fx.main->session().changed());
        toggle->trigger();
        QCOMPARE(fx.main->session().set().SettingsVersion, 4);
        QCOMPARE(fx.main->config().PathServices, QString("/etc/enigma2/"));
    }
    {
        ToolsFixture fx("v3");
        QAction* toggle = fx.action("fmSwitchVersion2and3");
        QMenu* menu = nullptr;
        // An action can sit in several widgets, so the menu is picked out of all objects the
        // action was added to.
        for (QObject* o : toggle->associatedObjects())
            if (auto* m = qobject_cast<QMenu*>(o)) menu = m;
        QVERIFY(menu);
        // The menu is never really opened here, so the signal that brings its actions up to date
        // is sent by hand.
        emit menu->aboutToShow();
        QVERIFY(!toggle->isEnabled());
    }
}

void TestUiListTools::treeCleanUpAndFileInfoRun() {
    ToolsFixture fx("v4");
    fx.showFirstTvBouquet();
    TreeCommands& tree = fx.lists().preparedTreePopup();
    QVERIFY(tree.action("tvRemoveEmpty")->isEnabled());
    QVERIFY(!tree.action("tvPrefix")->isEnabled());  // a user bouquet is selected
    // Questions and boxes are counted together, as either is enough to show that the command ran.
    const size_t asked = fx.ui->questions.size() + fx.ui->boxes.size();
    tree.action("tvRemoveEmpty")->trigger();  // its question is cancelled
    QVERIFY(fx.ui->questions.size() + fx.ui->boxes.size() > asked);

    QString shown;
    // The dialog opened below is modal and blocks until closed. The timer is set beforehand and
    // fires inside its event loop; if no dialog opens, shown stays empty and the comparison fails.
    QTimer::singleShot(0, [&shown] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            // The name is read before closing, while the widget surely still exists.
            shown = w->objectName();
            w->close();
        }
    });
    fx.action("fmFiles")->trigger();
    QCOMPARE(shown, QString("FormFiles"));
}

void TestUiListTools::listHintsShowTextAndPiconAndFollowShowDetHint() {
    ToolsFixture fx("v4");
    // The fixture does not install the hints, so this test does it itself.
    ListHints* hints = InstallListHints(*fx.main);
    QVERIFY(hints);
    QTableView* serv = fx.main->findChild<QTableView*>("lvServ");
    const ServiceRow& s = fx.lists().services().service(0);
    // The picture must exist before the hint is asked for, under the name the hint builds from the
    // service's key.
    WritePng(fx.picons() / (HintReference(s.key()) + ".png"));
    const QPoint at = serv->visualRect(serv->model()->index(0, 0)).center();
    // Carries the position twice, relative to the viewport and on the screen, as Qt does for a
    // real tool tip. It goes to the viewport, which is the widget under the mouse.
    QHelpEvent tip(QEvent::ToolTip, at, serv->viewport()->mapToGlobal(at));
    QApplication::sendEvent(serv->viewport(), &tip);
    QVERIFY(hints->panel()->isVisible());
    QVERIFY(hints->panel()->label()->text().contains(QString::fromStdString(HintReference(s.key()))));
    QVERIFY(hints->panel()->hasPicture());

    // The contents list's hint, then ShowDetHint off: no hint on either list.
    fx.showFirstTvBouquet();
    QTableView* det = fx.main->findChild<QTableView*>("lvDet");
    const QPoint row = det->visualRect(det->model()->index(0, 0)).center();
    QVERIFY(hints->showContentsHint(row, det->viewport()->mapToGlobal(row)));
    QVERIFY(!hints->panel()->label()->text().isEmpty());
    // Changed in the live config, so it counts from the next hint on without a restart.
    fx.main->config().ShowDetHint = false;
    QVERIFY(!hints->showServicesHint(at, serv->viewport()->mapToGlobal(at)));
    // The refused hint also has to hide the panel still open from the contents list.
    QVERIFY(!hints->panel()->isVisible());
}

// The test class with its Q_OBJECT is in this .cpp file, so the generated moc file is included
// below.
KESTROVA_QTEST_MAIN(TestUiListTools)
#include "test_ui_list_tools.moc"
