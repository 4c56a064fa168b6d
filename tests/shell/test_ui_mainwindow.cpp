// The main window: its named parts, the default and stored layout, the open road with a scripted
// folder answer, the automatic open at start, the questions when it closes, the switches, the
// status bar and the folder choice.
#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QWindow>

#include "TFormSelDir.h"
#include "test_ui_support.h"

using namespace kestrova;
using namespace kestrova::ui;
using namespace kestrova::ui::test;

namespace {

// closeWithChanges compares this text whole, so wording, spelling, quotes and the blank line must
// equal what the window asks. The adjacent literals join with nothing between them, which is why
// the spaces sit inside the quotes.
const char* const kUnsavedOnClose =
    "You made changes that are not yet saved!\n\nDo you want to save them before quiting?\n(Choosing \"No\" "
    "means "
    "any changes you made, will be lost)";

// QCOMPARE wants both sides to be of one type. Captions come as QString while SetCopy::str() gives
// std::string, so the caption is converted before the two are compared.
std::string Str(const QString& s) {
    return s.toStdString();
}

// A set folder copied from the version-4 fixture (6 services, 3 user bouquets).
struct SetCopy {
    // The member dir is built before this body runs, so path() already names a real temporary
    // folder. Working on a copy lets a test save over the set or delete it without touching the
    // fixture that other tests read.
    SetCopy() { CopySet(KESTROVA_TEST_FIXTURES "/v4", path()); }
    QString path() const { return dir.path() + "/set"; }
    std::string str() const { return path().toStdString(); }
    // Deletes the copied set when the struct goes out of scope, so a SetCopy has to live as long
    // as the window may still read its folder. QTemporaryDir cannot be copied, and so neither can
    // SetCopy.
    QTemporaryDir dir;
};

}  // namespace

// Qt Test runs each private slot as a separate test, and a slot ending in _data supplies the rows
// for the slot it is named after. Every test builds its own MainWindowFixture, so none depends on
// the settings or window another left behind.
class MainWindowTest : public QObject {
    Q_OBJECT
  private slots:
    // Language files and other parts find every part by the name the layouts give it.
    void namedParts() {
        MainWindowFixture f;
        TFormMain& m = *f.main;
        QCOMPARE(m.objectName(), QString("FormMain"));
        // findChild searches the whole object tree for both type and object name, so a part that
        // is renamed or changes its class comes back as null. QVERIFY2 then prints the name that
        // was missed. The window is not shown in this test, so the parts must exist from creation
        // on.
        for (const char* name : {"tbOpen",
                                 "tbSave",
                                 "tbFiles",
                                 "tbFTP",
                                 "tbFFTPDown",
                                 "tbFFTPUp",
                                 "tbOptions",
                                 "tbLog",
                                 "tbAbout",
                                 "tbExit",
                                 "fmOpen",
                                 "fmSave",
                                 "fmSaveAs",
                                 "fmExit",
                                 "fmFiles",
                                 "fmFTP",
                                 "fmFFTPDown",
                                 "fmFFTPUp",
                                 "fmExportServicesExcel",
                                 "fmExportBouquetsExcel",
                                 "fmUpdSatXML",
                                 "fmClearSatXML",
                                 "fmEditSatXML",
                                 "fmCompareDB",
                                 "fmCompareDisk",
                                 "fmClearLocks",
                                 "fmClearNew",
                                 "fmPiconCleanup",
                                 "fmSwitchVersion2and3",
                                 "fmImportUserBouquets",
                                 "fmImportExportedServices",
                                 "fmImportExportedBouquets",
                                 "fmSearch",
                                 "fmSearchRepeat",
                                 "fmOptions",
                                 "fmLog",
                                 "fmAbout",
                                 "S1",
                                 "S2",
                                 "_fmUpdateLanguage"})
            QVERIFY2(m.findChild<QAction*>(name), name);
        for (const char* name : {"File1", "Edit1", "Tools1", "Help1", "fmLanguage", "fmImport", "fmExport"})
            QVERIFY2(m.findChild<QMenu*>(name), name);
        for (const char* name : {"lvServ", "lvDet", "lvAlt"})
            QVERIFY2(m.findChild<QTableView*>(name), name);
        QVERIFY(m.findChild<QTreeView*>("tv"));
        QVERIFY(m.findChild<QToolBar*>("ToolBar1"));
        QVERIFY(m.findChild<QStatusBar*>("sb"));
        for (const char* name : {"cbProfileName", "cbTVRadio", "cbSatName", "cbSatSystem", "cbCrypto"})
            QVERIFY2(m.findChild<QComboBox*>(name), name);
        for (const char* name : {"eName", "ePackage"})
            QVERIFY2(m.findChild<QLineEdit*>(name), name);
        for (const char* name : {"ztPanelL", "ztPanelRL", "ztPanelRRR", "ztPanelRRU"}) {
            QVERIFY2(m.findChild<QFrame*>(name), name);
            // property() gives an invalid value for a property the object does not have. This
            // checks only that each panel carries a Caption, not what it says.
            QVERIFY2(m.findChild<QFrame*>(name)->property("Caption").isValid(), name);
        }
        for (const char* name : {"ztPanelR", "ztPanelRR"})
            QVERIFY2(m.findChild<QSplitter*>(name), name);
        for (const char* name :
             {"sLabel1", "sLabel2", "sLabel3", "sLabel4", "_lServT", "_lServD", "_lBouqT", "_lDetT", "_lAltT",
              "_lDetName", "lServTotal", "lServDisplayed", "lBouqTotal", "lDetTotal"}) {
            auto* l = m.findChild<QLabel*>(name);
            QVERIFY2(l, name);
            // A QLabel guesses by default whether its text is rich text. With the plain format
            // fixed, a name holding markup shows its characters as they are; statusBar tries this
            // with a profile called <b>Box</b>.
            QCOMPARE(l->textFormat(), Qt::PlainText);
        }
        // The cut/paste format and the toolbar's place in the window.
        QVERIFY(!m.lists().state().ClipBFormat.empty());
        QCOMPARE(m.findChild<QToolBar*>("ToolBar1")->actions().first()->objectName(), QString("tbOpen"));
    }

    void createdState() {
        MainWindowFixture f;
        TFormMain& m = *f.main;
        QCOMPARE(m.windowTitle(), QString("Kestrova - untitled"));
        for (const char* name : {"_lServT", "_lServD", "_lBouqT", "_lDetT"})
            QCOMPARE(m.findChild<QLabel*>(name)->text(), QString("0"));
        QVERIFY(m.findChild<QLabel*>("_lDetName")->text().isEmpty());
        // The stored detail name and the label differ at creation: the list state already holds
        // the dots while _lDetName is still empty.
        QCOMPARE(m.lists().state().DetName, std::string(". . ."));
        QVERIFY(m.lists().state().DetType.empty());
        QCOMPARE(m.lists().state().SatCable, std::string("s"));
        QVERIFY(!m.session().set().AutoOpen);
        QCOMPARE(m.LastWidth(), 0);
        // isHidden() is used because this window was never shown. isVisible() would be false for
        // every child here, while isHidden() is true for a child only when it was hidden itself.
        QVERIFY(m.findChild<QFrame*>("ztPanelRRU")->isHidden());
        QCOMPARE(m.session().menu(), MenuState::Off);
    }

    // Without stored values: the window 907 x 567 at 300, 200; the services pane 526 and the tree
    // column 182 wide, the contents pane taking the rest; the alternatives pane hidden.
    void defaultLayout() {
        MainWindowFixture f;
        f.show();
        TFormMain& m = *f.main;
        QCOMPARE(m.geometry(), QRect(300, 200, 907, 567));
        // Index 0 is the services pane and index 1 all that lies to its right. value() gives 0 for
        // an index that does not exist, so a missing pane fails the comparison instead of reading
        // outside the list.
        QList<int> main = FormOf(m).spMain->sizes();
        QCOMPARE(main.value(0), 526);
        QList<int> right = FormOf(m).ztPanelR->sizes();
        QCOMPARE(right.value(1), 182);
        // Of 907 pixels, 526 go to the services pane and 182 to the tree column, which leaves at
        // most 199 for the contents pane. Splitter handles take a share that depends on the style,
        // so only a lower bound is checked.
        QVERIFY(right.value(0) > 100);
        QVERIFY(!FormOf(m).ztPanelRRU->isVisible());
        QHeaderView* det = FormOf(m).lvDet->horizontalHeader();
        QCOMPARE(det->sectionSize(0), 38);
        QCOMPARE(det->sectionSize(1), 160);
        QCOMPARE(det->sectionSize(2), 40);
        QCOMPARE(det->sectionSize(3), 46);
        // Only the first four columns show. The loop runs to the model's own count, so a column
        // added later must be hidden by default as well, or this test has to change.
        for (int i = 4; i < det->count(); ++i)
            QVERIFY(FormOf(m).lvDet->isColumnHidden(i));
        QCOMPARE(FormOf(m).sLabel1->text(), QString("Services"));
        QCOMPARE(m.statusPanelText(5), std::string("Version 1.2.3.4"));
        QCOMPARE(m.statusPanelText(3), std::string("Settings-type: 4"));
        QCOMPARE(m.statusPanelText(4), std::string("Parental control: Blacklist"));
        // The size is tested first, so the row is read only when exactly one exists. One row also
        // means that a plain start logs nothing but its own line.
        QVERIFY(m.runLog().rows().size() == 1 && m.runLog().rows()[0].Text == "Kestrova 1.2.3.4 started");
        // Layout values are read, not written, when missing.
        auto s = f.reread();
        QVERIFY(!s->contains("ztPanelL.Width"));
        QVERIFY(!s->contains("FormMain.Top"));
    }

    void storedLayout() {
        // Each stored value differs from its default, so a key that is not read shows up as the
        // default: 400 against 526, 230 against 182, 99 against 160.
        MainWindowFixture f({}, [](SettingsStore& s) {
            s.writeInteger("ztPanelL.Width", 400);
            s.writeInteger("ztPanelRRR.Width", 230);
            s.writeInteger("FormMain.Top", 20);
            s.writeInteger("FormMain.Left", 10);
            s.writeInteger("FormMain.Width", 1000);
            s.writeInteger("FormMain.Height", 600);
            s.writeInteger("lvServ.0.Width", 222);
            s.writeInteger("lvDet.1.Width", 99);
        });
        f.show();
        TFormMain& m = *f.main;
        // QRect takes left, top, width, height, so the stored Left of 10 comes before the Top of
        // 20.
        QCOMPARE(m.geometry(), QRect(10, 20, 1000, 600));
        QCOMPARE(FormOf(m).spMain->sizes().value(0), 400);
        QCOMPARE(FormOf(m).ztPanelR->sizes().value(1), 230);
        QCOMPARE(FormOf(m).lvServ->horizontalHeader()->sectionSize(0), 222);
        QCOMPARE(FormOf(m).lvDet->horizontalHeader()->sectionSize(1), 99);
        // Only column 1 of this table has a stored width. Column 0 keeping its 38 shows that
        // defaults are applied per column, not for the table as a whole.
        QCOMPARE(FormOf(m).lvDet->horizontalHeader()->sectionSize(0), 38);
    }

    // Widths stored from a maximised window wider than the screen: the maximised window shares its
    // width in the stored proportions (the tree column used to come back squeezed to its minimum).
    void storedMaximizedLayout() {
        MainWindowFixture f({}, [](SettingsStore& s) {
            s.writeBool("WindowMaximized", true);
            s.writeInteger("ztPanelL.Width", 600);
            s.writeInteger("ztPanelRL.Width", 900);
            s.writeInteger("ztPanelRRR.Width", 400);
        });
        // The steps of the first show are written out here because the window is to go on screen
        // maximised. Dialogs come first, then FormShow(), then the window itself.
        f.main->createDialogs();
        f.main->FormShow();
        f.main->showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(f.main.get()));
        // Window systems may maximise with a delay, so the state is polled. The processEvents()
        // call below lets waiting resize and layout events run before the pane sizes are read.
        QTRY_VERIFY(f.main->isMaximized());
        TFormMain& m = *f.main;
        QApplication::processEvents();
        const double total = FormOf(m).spMain->width();
        // The stored widths add up to 600 + 900 + 400 = 1900. Only a splitter clearly narrower
        // than that has to scale them, so the test needs a screen that keeps it below 1800.
        QVERIFY(total < 1800);
        const QList<int> main = FormOf(m).spMain->sizes();
        const QList<int> right = FormOf(m).ztPanelR->sizes();
        // The services pane should get 600/1900, about 31.6 percent, and the tree column 400/1900,
        // about 21 percent. On a splitter 1280 wide that is about 404 and 269 pixels. The
        // tolerance of 0.02, about 25 pixels there, leaves room for handles and rounding.
        QVERIFY2(std::abs(main.value(0) / total - 600.0 / 1900) < 0.02,
                 qPrintable(QString::number(main.value(0))));
        QVERIFY2(std::abs(right.value(1) / total - 400.0 / 1900) < 0.02,
                 qPrintable(QString::number(right.value(1))));
        // Closed and opened again: the same proportions, not a column that shrinks at every start.
        m.close();
        // The second window has its own settings, so the four keys written by the first close are
        // carried over. Reading and writing them as strings handles the switch and the widths
        // alike. The first fixture must still exist here, as the lambda reads from it.
        MainWindowFixture again({}, [&f](SettingsStore& s) {
            for (const char* key :
                 {"WindowMaximized", "ztPanelL.Width", "ztPanelRL.Width", "ztPanelRRR.Width"})
                s.writeString(key, f.reread()->readString(key, "", false));
        });
        again.main->createDialogs();
        again.main->FormShow();
        again.main->showMaximized();
        QTRY_VERIFY(again.main->isMaximized());
        QApplication::processEvents();
        // Two pixels allow for rounding only, much tighter than the check above, because a loss
        // repeated at each start would add up.
        QVERIFY(std::abs(FormOf(*again.main).ztPanelR->sizes().value(1) - right.value(1)) <= 2);
        QVERIFY(std::abs(FormOf(*again.main).spMain->sizes().value(0) - main.value(0)) <= 2);
    }

    // The open road with a folder answer: caption, menu state, counters and the stored folder.
    void openShowsTheSet() {
        MainWindowFixture f;
        f.show();
        SetCopy set;
        // The open asks for its folder during the click, so the scripted answer has to be queued
        // beforehand.
        f.ui->dirAnswers.push_back(set.str());
        QVERIFY(f.main->tbOpenClick());
        TFormMain& m = *f.main;
        QCOMPARE(Str(m.windowTitle()), "Kestrova - " + set.str());
        QCOMPARE(m.session().menu(), MenuState::Loaded);
        QVERIFY(FormOf(m).tbFiles->isEnabled());
        QVERIFY(!FormOf(m).tbSave->isEnabled());
        QCOMPARE(FormOf(m)._lServT->text(), QString("6"));
        QCOMPARE(FormOf(m)._lServD->text(), QString("6"));
        QCOMPARE(FormOf(m)._lBouqT->text(), QString("3"));
        QCOMPARE(FormOf(m)._lDetT->text(), QString("0"));
        // The fixture's 6 services and 3 user bouquets appear as rows as well as in the counters.
        // rowCount() without a parent counts top-level rows only, so entries nested below a
        // bouquet would not change the 3.
        QCOMPARE(FormOf(m).lvServ->model()->rowCount(), 6);
        QCOMPARE(FormOf(m).tv->model()->rowCount(), 3);
        QVERIFY(f.ui->boxes.empty());
        QCOMPARE(f.reread()->readString("LastUsedDirectory", "", false), set.path());
        // A folder name is shown as it stands, also the window system's modified mark.
        f.main->setCaption("Kestrova - /sets/a[*]b [*][*]");
        // Qt reads [*] in a window title as the place for the modified mark and a doubled one as a
        // literal. The platform window's title is checked because windowTitle() would return the
        // text before that replacement. The platform window exists only once the window has been
        // shown.
        QCOMPARE(f.main->windowHandle()->title(), QString("Kestrova - /sets/a[*]b [*][*]"));
    }

    // With the automatic open on, the last folder opens during the first show, without a question.
    void autoOpenAtStart() {
        SetCopy set;
        // The lambda takes the set by reference, and the window reads the folder while it starts,
        // so the set is declared before the fixture and outlives it.
        MainWindowFixture f({}, [&](SettingsStore& s) {
            s.writeBool("AutoloadAtStart", true);
            s.writeString("LastUsedDirectory", set.path());
        });
        f.show();
        QCOMPARE(Str(f.main->windowTitle()), "Kestrova - " + set.str());
        QCOMPARE(f.main->session().menu(), MenuState::Loaded);
        QVERIFY(f.ui->questions.empty());
        // The start phase must be over once the first show returns; closeDuringFirstShow covers a
        // close that falls inside it.
        QVERIFY(!f.main->OnStart());
        QCOMPARE(FormOf(*f.main)._lServT->text(), QString("6"));
    }

    // Automatic open off: the stored folder is not opened.
    void noAutoOpen() {
        SetCopy set;
        // AutoloadAtStart is left unset instead of being stored as false, so this also checks that
        // the switch is off by default.
        MainWindowFixture f({}, [&](SettingsStore& s) { s.writeString("LastUsedDirectory", set.path()); });
        f.show();
        QCOMPARE(f.main->windowTitle(), QString("Kestrova - untitled"));
        QCOMPARE(f.main->session().menu(), MenuState::Off);
    }

    void closeWithChanges_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("saveFails");
        QTest::addColumn<bool>("closes");
        QTest::addRow("cancel") << int(Answer::Cancel) << false << false;
        QTest::addRow("no") << int(Answer::No) << false << true;
        QTest::addRow("yes") << int(Answer::Yes) << false << true;
        // The same answer as the row before it, but the window must stay open: a Yes closes only
        // when the save succeeds.
        QTest::addRow("yes, save fails") << int(Answer::Yes) << true << false;
    }

    // The unsaved-changes question on close; the layout is saved before it is asked. A save that
    // fails keeps the window open and the changes unsaved.
    void closeWithChanges() {
        QFETCH(int, answer);
        QFETCH(bool, saveFails);
        QFETCH(bool, closes);
        MainWindowFixture f;
        f.show();
        SetCopy set;
        f.ui->dirAnswers.push_back(set.str());
        QVERIFY(f.main->tbOpenClick());
        // Puts the window into its unsaved state directly, with no edit to the set, which is
        // enough to bring up the question.
        f.main->SetMenu("changed");
        QString lamedb = set.path() + "/lamedb";
        // With its folder gone, the save has nowhere to write and must fail.
        if (saveFails) QVERIFY(QDir(set.path()).removeRecursively());
        f.ui->answers.push_back(Answer(answer));
        f.main->close();

        QCOMPARE(f.ui->questions.size(), size_t(1));
        QCOMPARE(f.ui->questions[0].kind, BoxKind::Warning);
        QCOMPARE(f.ui->questions[0].text, std::string(kUnsavedOnClose));
        QCOMPARE(f.main->isVisible(), !closes);
        // Changes stay marked unless they were written. Cancel and a failed save leave the window
        // open with changes, No closes it with the mark still set, and only a successful Yes
        // clears it.
        QCOMPARE(f.main->session().changed(), !closes || Answer(answer) == Answer::No);
        // Checked for every row, Cancel included, which is what shows that the layout is stored
        // whatever the answer is.
        QVERIFY(f.reread()->contains("ztPanelL.Width"));
        if (saveFails) {
            QVERIFY(!f.ui->boxes.empty());
            QCOMPARE(f.ui->boxes.back().kind, BoxKind::Error);
        }
        // Only Yes writes the set (and keeps the replaced file as a backup).
        if (!saveFails) QCOMPARE(QFile::exists(lamedb + "_org"), Answer(answer) == Answer::Yes);
    }

    // Without changes the window closes without a question.
    void closeWithoutChanges() {
        MainWindowFixture f;
        f.show();
        f.main->tbExitClick();
        QVERIFY(!f.main->isVisible());
        QVERIFY(f.ui->questions.empty());
        auto s = f.reread();
        // Nothing was moved, so the close writes the default widths out as they are. In
        // defaultLayout the same keys are missing after a mere show, so it is the close that
        // creates them.
        QCOMPARE(s->readInteger("ztPanelL.Width", 0, false), 526);
        QCOMPARE(s->readInteger("ztPanelRRR.Width", 0, false), 182);
        QCOMPARE(s->readInteger("lvDet.0.Width", 0, false), 38);
        QVERIFY(s->contains("lvServ.23.Width"));
        QCOMPARE(s->readInteger("FormMain.Width", 0, false), 907);
        // The fallback passed in is the opposite of the expected value, so a missing key fails
        // too. The other checks of stored switches use the same pattern.
        QVERIFY(!s->readBool("WindowMaximized", true, false));
    }

    // A maximised window stores only that; its stored position and size stay as they were.
    void closeMaximized() {
        MainWindowFixture f({}, [](SettingsStore& s) {
            // Values that a maximised window would not have by itself, so overwriting them on
            // close would be noticed.
            s.writeInteger("FormMain.Top", 11);
            s.writeInteger("FormMain.Width", 950);
        });
        f.show();
        f.main->showMaximized();
        QTRY_VERIFY(f.main->isMaximized());
        f.main->close();
        auto s = f.reread();
        QVERIFY(s->readBool("WindowMaximized", false, false));
        QCOMPARE(s->readInteger("FormMain.Top", 0, false), 11);
        QCOMPARE(s->readInteger("FormMain.Width", 0, false), 950);
    }

    // A close while the first show still runs saves nothing.
    void closeDuringFirstShow() {
        QTemporaryDir empty;
        MainWindowFixture f({}, [&](SettingsStore& s) {
            s.writeBool("AutoloadAtStart", true);
            s.writeString("LastUsedDirectory", empty.path());
        });
        bool closed = false;
        // The automatic open fails on the empty folder and reports it in a box while FormShow() is
        // still running. The hook closes the window at that moment, and its result is kept for the
        // check below.
        f.ui->onBox = [&] { closed = f.main->close(); };
        f.main->createDialogs();
        f.main->FormShow();
        QVERIFY(!f.ui->boxes.empty());  // the folder holds no set
        QVERIFY(closed);
        // The close was accepted, yet the layout key is missing. An ordinary close writes it, as
        // closeWithoutChanges shows.
        QVERIFY(!f.reread()->contains("ztPanelL.Width"));
    }

    void statusBar() {
        MainWindowFixture f;
        f.show();
        TFormMain& m = *f.main;
        m.config().ProfilesName.clear();
        m.config().DBIP = "10.0.0.7";
        m.config().DBFTPPort = "2121";
        m.config().DBHTTPPort = "8080";
        m.session().set().BlackList = false;
        // The fields above are changed directly, and the panels are checked after this call. It
        // rebuilds the address and profile texts and also the parental control panel, which
        // follows the BlackList flag of the open set.
        m.StatusBarShowIPInfo();
        QCOMPARE(m.statusPanelText(0), std::string("Profile: (none)"));
        QCOMPARE(m.statusPanelText(1),
                 std::string("IP Address: 10.0.0.7 / FTP Port: 2121 / HTTP Port: 8080"));
        QCOMPARE(m.statusPanelText(4), std::string("Parental control: Whitelist"));
        m.config().ProfilesName = "<b>Box</b>";
        m.StatusBarShowIPInfo();
        QCOMPARE(m.statusPanelText(0), std::string("Profile: <b>Box</b>"));
        QCOMPARE(m.findChild<QLabel*>("_lProfile")->textFormat(), Qt::PlainText);
    }

    // The stored profiles fill the profile box; the current one is selected.
    void profileBox() {
        MainWindowFixture f({}, [](SettingsStore& s) {
            // The first key is the number of profiles; their own keys end in an index from 0. The
            // key without an index holds the name of the current profile, here the second.
            s.writeInteger("Profiles", 2);
            s.writeString("Profiles Name 0", "(Default)");
            s.writeString("Profiles Name 1", "Kitchen");
            s.writeString("Profiles Name", "Kitchen");
        });
        f.show();
        auto* box = f.main->findChild<QComboBox*>("cbProfileName");
        QCOMPARE(box->count(), 2);
        QCOMPARE(box->currentText(), QString("Kitchen"));
        QVERIFY(box->isVisible());
        QCOMPARE(f.main->statusPanelText(0), std::string("Profile: Kitchen"));
    }

    // Picking a profile in the status bar makes it the current one; an open set now belongs to the
    // profile's data folder, and the caption says so.
    void profileSwitch() {
        MainWindowFixture f({}, [](SettingsStore& s) {
            s.writeInteger("Profiles", 2);
            s.writeString("Profiles Name 0", "(Default)");
            s.writeString("Profiles Name 1", "Kitchen");
            s.writeString("Profiles IP Address 1", "10.1.1.1");
            s.writeString("Profiles FTP Port 1", "2121");
            s.writeString("Profiles HTTP Port 1", "81");
            s.writeString("Profiles Local Path Data 1", "/data/kitchen");
            s.writeString("Profiles Name", "(Default)");
        });
        f.show();
        SetCopy set;
        f.ui->dirAnswers.push_back(set.str());
        QVERIFY(f.main->tbOpenClick());
        auto* box = f.main->findChild<QComboBox*>("cbProfileName");
        box->setCurrentIndex(1);
        // setCurrentIndex() does not emit activated(), which Qt reserves for a choice made by the
        // user. The signal is therefore sent by hand to run the switch.
        emit box->activated(1);
        QCOMPARE(f.main->statusPanelText(0), std::string("Profile: Kitchen"));
        QCOMPARE(f.main->statusPanelText(1),
                 std::string("IP Address: 10.1.1.1 / FTP Port: 2121 / HTTP Port: 81"));
        // Only the folder the set belongs to changes. The set was opened from the temporary copy
        // and stays loaded, with no second folder answer queued and the menu state unchanged.
        QCOMPARE(f.main->session().set().Dir, std::string("/data/kitchen"));
        QCOMPARE(f.main->windowTitle(), QString("Kestrova - /data/kitchen"));
        QCOMPARE(f.main->session().menu(), MenuState::Loaded);
        QCOMPARE(f.reread()->readString("Profiles Name", "", false), QString("Kitchen"));
    }

    void switches() {
        MainWindowFixture f;
        f.show();
        TFormMain& m = *f.main;
        QVERIFY(FormOf(m).S1->isChecked());
        // Each call flips the switch, and three things must move together: the toolbar, the check
        // mark and the stored value. A second click brings all of them back.
        m.S1Click();
        QVERIFY(!FormOf(m).ToolBar1->isVisible());
        QVERIFY(!FormOf(m).S1->isChecked());
        QVERIFY(!f.reread()->readBool("Toolbar Enabled", true, false));
        m.S1Click();
        QVERIFY(FormOf(m).ToolBar1->isVisible());
        QVERIFY(f.reread()->readBool("Toolbar Enabled", false, false));
        m.S2Click();
        QVERIFY(!FormOf(m).sb->isVisible());
        // isVisible() is also false when a parent is hidden, so the profile box has to disappear
        // along with the status bar.
        QVERIFY(!m.findChild<QComboBox*>("cbProfileName")->isVisible());
        QVERIFY(!FormOf(m).S2->isChecked());
        QVERIFY(!f.reread()->readBool("Statusbar Enabled", true, false));
    }

    // Stored switches take effect at the first show.
    void storedSwitches() {
        MainWindowFixture f({}, [](SettingsStore& s) {
            s.writeBool("Toolbar Enabled", false);
            s.writeBool("QuickFTP Enabled", true);
        });
        f.show();
        QVERIFY(!FormOf(*f.main).ToolBar1->isVisible());
        QVERIFY(!FormOf(*f.main).S1->isChecked());
        QVERIFY(FormOf(*f.main).tbFFTPDown->isVisible());
        QVERIFY(FormOf(*f.main).tbFFTPUp->isVisible());
        // A second window without stored values is the counterpart: the fast FTP buttons are
        // hidden unless the setting turns them on.
        MainWindowFixture g;
        g.show();
        QVERIFY(!FormOf(*g.main).tbFFTPDown->isVisible());
        QVERIFY(!FormOf(*g.main).tbFFTPUp->isVisible());
    }

    // The old-style folder dialog: a folder typed there is created after a Yes; OK also makes it
    // the global data folder; Cancel changes nothing.
    void oldStyleFolderDialog() {
        MainWindowFixture f({}, [](SettingsStore& s) { s.writeBool("OldStyleSelDir", true); });
        f.show();
        QTemporaryDir base;
        QString wanted = base.path() + "/new/deeper";
        f.main->config().GlobalPathData = "/before";
        // The answers are used in order, one for each OK in the lambda below: No keeps the dialog
        // open and creates nothing, Yes creates the folder and accepts it.
        f.ui->answers = {Answer::No, Answer::Yes};
        // SelDir() does not return until its dialog closes, so the steps are queued first and run
        // from the dialog's own event loop. A failed check inside the lambda leaves only the
        // lambda, not the test.
        QTimer::singleShot(0, [&] {
            TFormSelDir* d = f.main->formSelDir();
            QCOMPARE(d->windowTitle(), QString("Select Directory"));
            auto* edit = d->findChild<QLineEdit*>("eDir");
            QVERIFY(edit->isVisible());
            QCOMPARE(edit->text(), base.path());
            edit->setText(wanted);
            d->bOKClick();  // No: the dialog stays
            QVERIFY(d->isVisible());
            QVERIFY(!QFileInfo::exists(wanted));
            d->bOKClick();  // Yes: created and taken
        });
        std::string dir = base.path().toStdString();
        // The string is both input and output: it gives the start folder and receives the choice.
        // Passing true allows new folders, and two missing levels, new and deeper, are created at
        // once.
        QVERIFY(f.main->SelDir(dir, true));
        QCOMPARE(dir, wanted.toStdString());
        QVERIFY(QFileInfo(wanted).isDir());
        QCOMPARE(f.main->config().GlobalPathData, wanted);
        QCOMPARE(f.ui->questions.size(), size_t(2));
        QCOMPARE(f.ui->questions[0].text, std::string("The specified directory does not exist. Create it?"));

        QTimer::singleShot(0, [&] { f.main->formSelDir()->reject(); });
        std::string other = "/somewhere";
        // Cancel must leave both the caller's string and the global data folder alone, which still
        // holds the folder taken in the first round.
        QVERIFY(!f.main->SelDir(other, false));
        QCOMPARE(other, std::string("/somewhere"));
        QCOMPARE(f.main->config().GlobalPathData, wanted);
    }

    // Without creation allowed, the old-style dialog takes the folder picked, not a typed one.
    void oldStyleFolderDialogNoCreate() {
        MainWindowFixture f({}, [](SettingsStore& s) { s.writeBool("OldStyleSelDir", true); });
        f.show();
        QTemporaryDir base;
        QTimer::singleShot(0, [&] {
            TFormSelDir* d = f.main->formSelDir();
            QVERIFY(!d->findChild<QLineEdit*>("eDir")->isVisible());
            QVERIFY(d->findChild<QLabel*>("_lDir")->isVisible());
            // OK without picking anything returns the start folder. It exists, so no question
            // about creating it may appear.
            d->bOKClick();
        });
        std::string dir = base.path().toStdString();
        QVERIFY(f.main->SelDir(dir, false));
        QCOMPARE(dir, base.path().toStdString());
        QVERIFY(f.ui->questions.empty());
    }

    // The standard folder dialog starts at the folder, refuses new folders unless allowed, and OK
    // returns the folder and makes it the global data folder.
    void folderDialog() {
        MainWindowFixture f;
        f.show();
        QTemporaryDir base;
        QDir().mkpath(base.path() + "/sub");
        bool readOnly = false;
        QString title;
        QTimer::singleShot(0, [&] {
            // SelDir() creates this dialog itself, so the test finds it as the active modal
            // widget. Title and option are copied out because they are compared after the call has
            // returned.
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            title = d->windowTitle();
            readOnly = d->testOption(QFileDialog::ReadOnly);
            d->setDirectory(base.path() + "/sub");
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object system.
            QMetaObject::invokeMethod(d, "accept");
        });
        std::string dir = base.path().toStdString();
        QVERIFY(f.main->SelDir(dir, false));
        QCOMPARE(title, QString("Select Directory"));
        QVERIFY(readOnly);
        QCOMPARE(dir, (base.path() + "/sub").toStdString());
        QCOMPARE(f.main->config().GlobalPathData, QString::fromStdString(dir));

        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            readOnly = d->testOption(QFileDialog::ReadOnly);
            d->reject();
        });
        std::string again = base.path().toStdString();
        QVERIFY(!f.main->SelDir(again, true));
        // The first round left this variable true, so false can only come from the second dialog,
        // which was opened with new folders allowed.
        QVERIFY(!readOnly);
        QCOMPARE(again, base.path().toStdString());
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the moc output
// has to be included here, after the class.
KESTROVA_QTEST_MAIN(MainWindowTest)
#include "test_ui_mainwindow.moc"
