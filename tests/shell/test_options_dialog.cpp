// The options dialog over the main window: filled, saved and read back from a fresh settings store;
// its checks one rule at a time; the switches that follow; the profiles page; the connection tests
// against loopback peers, with the password kept out of every box and the log.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTcpServer>
#include <QTimer>

#include "FtpPeer.h"
#include "TFormOptions.h"
#include "TlsTrust.h"
#include "test_ui_support.h"
#include "ui_TFormOptions.h"

using namespace kestrova;
using namespace kestrova::ui;
using namespace kestrova::ui::test;

namespace {

std::string Str(const QString& s) {
    return s.toStdString();
}

// The window with its options dialog shown (not modally, so the test can act in it).
struct OptionsFixture : MainWindowFixture {
    using MainWindowFixture::MainWindowFixture;
    // Has to run before u() or anything else that uses dlg. The main window is shown first, then
    // the dialog it hands out.
    TFormOptions& open() {
        show();
        dlg = main->formOptions();
        dlg->afterConnectWaitMs = 0;
        dlg->show();
        return *dlg;
    }
    Ui::TFormOptions& u() { return dlg->form(); }
    // Comparing this whole list checks the number and order of the boxes as well as their words.
    // That is why the tests clear f.ui->boxes between steps; otherwise older boxes would be
    // compared again.
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> out;
        for (const auto& b : ui->boxes)
            out.push_back(b.text);
        return out;
    }
    // A user typing into a field: the change handlers see an edit.
    static void type(QLineEdit* e, const QString& text) {
        // Selecting everything makes the typed keys replace the old text. No key press stands for
        // an empty text, so that case uses Delete. A plain setText would not send textEdited,
        // which Qt keeps for input by the user.
        e->selectAll();
        if (text.isEmpty())
            QTest::keyClick(e, Qt::Key_Delete);
        else
            QTest::keyClicks(e, text);
    }
    // Null until open() has run. The fixture borrows the dialog from the main window and doesn't
    // delete it.
    TFormOptions* dlg = nullptr;
};

// A stored profile with every value, its password as an older file holds it (plain text).
void StoreProfile(SettingsStore& s, int i, const QString& name, const QString& ip) {
    // The prefixes end in a space because the profile's number is put directly behind it, as in
    // "Profiles IP Address 1".
    auto v = [i](const char* prefix) { return ProfileValueName(prefix, i); };
    s.writeString(v("Profiles Name "), name);
    s.writeString(v("Profiles IP Address "), ip);
    s.writeString(v("Profiles HTTP Port "), "80");
    s.writeString(v("Profiles FTP Port "), "21");
    s.writeString(v("Profiles Username "), "root");
    s.writeString(v("Profiles Password "), "pw-" + name);
    s.writeBool(v("Profiles FTP Type Passive "), true);
    s.writeString(v("Profiles Path Services "), "/etc/enigma2/");
    s.writeString(v("Profiles Path Userbouquets "), "/etc/enigma2/");
    s.writeString(v("Profiles Path Satellites "), "/etc/tuxbox/");
}

// Searches the rows for a part of a text. The tests look for "s3cret", which sits in both
// passwords they type, so a partly logged password is found too.
bool LoggedAnywhere(TFormMain& m, const std::string& needle) {
    for (const LogRow& r : m.runLog().rows())
        if (r.Text.find(needle) != std::string::npos) return true;
    return false;
}

}  // namespace

// Qt Test runs the private slots one after another. Each of them builds its own fixture with its
// own window and settings, so no slot depends on what another one left behind.
class OptionsDialogTest : public QObject {
    Q_OBJECT
  private slots:
    // Every page filled, saved, and read back as the next start reads it.
    void fillSaveAndReadBack() {
        OptionsFixture f;
        TFormOptions& d = f.open();
        Ui::TFormOptions& u = f.u();
        QCOMPARE(d.windowTitle(), QString("Kestrova Options"));
        QCOMPARE(u.PageControl1->currentWidget(), u.tsProfiles);
        // The plain fixture starts with a single profile, and it is the selected one. The edits
        // below therefore go into this profile.
        QCOMPARE(u.lvProfiles->count(), 1);
        QCOMPARE(u.lvProfiles->currentItem()->text(), QString("(Default)"));
        QCOMPARE(u.ePassword->echoMode(), QLineEdit::Password);

        u.eProfilename->setText("Living room");
        u.eIP->setText("10.0.0.7");
        u.eHTTPPort->setText("8080");
        u.eSSL->setChecked(true);
        u.eUsername->setText("admin");
        u.ePassword->setText("s3cret-pw");
        u.eFTPPort->setText("2121");
        u.eFTPSSL->setChecked(true);
        u.eFTPActive->setChecked(true);
        // Typed without slashes at either end on purpose: it must be stored as
        // "/media/hdd/enigma2/". The satellite path below lacks just the closing slash.
        u.ePathServices->setText("media/hdd/enigma2");
        u.ePathUserBouquets->setText("/etc/enigma2/");
        u.ePathSatellites->setText("/etc/tuxbox");
        // A bare "/" is not kept as the picon folder on the receiver; "/media/usb/picons/" is read
        // back in its place.
        u.eRemotePathPicons->setText("/");
        u.rbPIDPLi->setChecked(true);
        // The folder questions are answered from this list in order, so it has to match the six
        // browseFolder calls below: the first answer goes to the profile's picons, the last to the
        // snapshots.
        f.ui->dirAnswers = {"/data/picons-living", "/data/living", "/data/global",
                            "/data/picons",        "/opt/vlc",     "/data/shots"};
        d.browseFolder(u.ePathPicons);
        d.browseFolder(u.ePathLocalData);
        d.browseFolder(u.ePathGlobalData);
        d.browseFolder(u.eLpngDir);
        d.browseFolder(u.eVLCDir);
        d.browseFolder(u.eSnapshotDir);

        u.cbAutoload->setChecked(true);
        u.cbSaveTVRadio->setChecked(true);
        u.cbSortUseService->setChecked(false);
        u.cbEnableZAP->setChecked(true);
        // The second choice in the list is stored as the key value 32, not as its index.
        u.cbZAPKey->setCurrentIndex(1);
        u.cbZAPNoErrorCheck->setChecked(true);
        u.cbAutoCheckVersion->setChecked(true);
        u.SpinEdit1->setValue(7);
        u.cbHidePassword->setChecked(false);
        u.cbDeleteBackup->setChecked(true);
        u.cbTransliteration->setChecked(true);
        u.cbOldStyleSelDir->setChecked(true);

        u.cbShowResult->setChecked(false);
        u.cbConfirmDelete->setChecked(false);
        u.cbShowDetHint->setChecked(false);
        u.cbConfirmSort->setChecked(false);
        u.cbShowActiveService->setChecked(true);
        // The signal switch can be used while the active service is shown, so it is checked after
        // that box was ticked.
        QVERIFY(u.cbShowSignalStrength->isEnabled());
        u.cbShowSignalStrength->setChecked(true);

        u.eUserTelnetCmd->setText("init 4; init 3");
        u.eDreamboxCmdPrompt->setText("root@box:~#");
        u.cbQuickFTP->setChecked(true);
        // The quick FTP follow-ups exclude one another: with this one chosen, the other three must
        // read back as false.
        u.rbReboot->setChecked(true);

        u.cbNewSatXMLBottom->setChecked(true);
        u.cbAllowDuplicates->setChecked(true);
        u.cbShowReboot->setChecked(true);
        u.cbAllowFastscan->setChecked(true);
        // The empty line and the one with two spaces must not become list entries; "BBC" and "ITV"
        // remain.
        u.mWordList->setPlainText("BBC\n\n  \nITV");
        // Adds further numbers to the TV types already in the memo, eight in all when read back.
        u.Button1->click();
        // The spaces around 195 are trimmed on saving.
        u.mRDTypes->setPlainText("2\n10\n 195 ");

        d.setRowColor(0x00FF00);
        d.setPiconBackColor(0x0000FF);
        u.sTrackBar1->setValue(120);
        u.sTrackBar2->setValue(-30);
        u.sTrackBar3->setValue(25);
        u.cbFontSize->setCurrentText("12");
        u.cbPiconActivate->setChecked(true);
        u.cbPiconDim->setCurrentIndex(1);
        u.cbVLCActive->setChecked(true);
        u.cbZAPStream->setChecked(true);

        // A good save returns true, closes the dialog and shows no box. The empty list is compared
        // in full so that a failed rule shows its text in the test's output.
        QVERIFY(d.bSaveClick());
        QVERIFY(!d.isVisible());
        QCOMPARE(f.boxTexts(), std::vector<std::string>{});

        // A fresh store, read as at start.
        std::unique_ptr<SettingsStore> s = f.reread();
        Config c;
        // The last argument names a file this test doesn't create, so what is compared below can't
        // have come from it.
        ReadConfiguration(*s, f.secrets, c, f.dir.path() + "/none.ini");
        QCOMPARE(c.ProfilesName, QString("Living room"));
        QCOMPARE(c.DBIP, QString("10.0.0.7"));
        QCOMPARE(c.DBHTTPPort, QString("8080"));
        QVERIFY(c.SSL);
        QCOMPARE(c.DBUsername, QString("admin"));
        // The password comes back in full because the secrets are passed in. The store itself
        // holds a marker, as checked further down.
        QCOMPARE(c.DBPassword, QString("s3cret-pw"));
        QCOMPARE(c.DBFTPPort, QString("2121"));
        QVERIFY(c.FTPSSL);
        // Choosing active FTP is stored as passive being off.
        QVERIFY(!c.FTPPassive);
        QVERIFY(!c.IPV6);
        QCOMPARE(c.PathServices, QString("/media/hdd/enigma2/"));
        QCOMPARE(c.PathSatellites, QString("/etc/tuxbox/"));
        QCOMPARE(c.RemotePathPicons, QString("/media/usb/picons/"));
        QCOMPARE(c.PIDCacheFormat, QString("1"));
        QCOMPARE(c.ProfilePathPicons, QString("/data/picons-living"));
        QCOMPARE(c.ProfilePathData, QString("/data/living"));
        QCOMPARE(c.GlobalPathData, QString("/data/global"));
        QCOMPARE(c.LocalPathPicons, QString("/data/picons"));
        QCOMPARE(c.VLCInstallDir, QString("/opt/vlc"));
        QCOMPARE(c.LocalPathSnapshots, QString("/data/shots"));
        QVERIFY(c.Autoload && c.SaveTVRadio && !c.SortUseService && c.EnableZAP && c.ZAPNoErrorCheck);
        QCOMPARE(c.ZAPKey, 32);
        QVERIFY(c.AutoCheckVersion);
        QCOMPARE(c.AutoCheckDays, 7);
        QVERIFY(!c.HidePassword && c.DeleteBackup && c.Transliteration && c.OldStyleSelDir);
        QVERIFY(!c.ShowResultMsg && !c.ConfirmDelete && !c.ShowDetHint && !c.ConfirmSort);
        QVERIFY(c.ShowActiveService && c.ShowSignalStrength);
        QCOMPARE(c.UserTelnetCmd, QString("init 4; init 3"));
        QCOMPARE(c.DreamboxCmdPrompt, QString("root@box:~#"));
        QVERIFY(c.QuickFTPEnabled && !c.QuickFTPReload && c.QuickFTPReboot && !c.QuickFTPCustomCmd &&
                !c.QuickFTPNothing);
        QVERIFY(c.NewSatXMLBottom && c.AllowDuplicates && c.ShowReboot && c.AllowFastscan);
        QCOMPARE(c.FormatWordsList, (QStringList{"BBC", "ITV"}));
        // The lists are sorted as text, not as numbers: "130" stands before "17", and in the next
        // list "10" before "2".
        QCOMPARE(c.TVTypes, (QStringList{"1", "130", "133", "17", "211", "22", "25", "4"}));
        QCOMPARE(c.RDTypes, (QStringList{"10", "195", "2"}));
        QCOMPARE(c.RowColor, 0x00FF00);
        QCOMPARE(c.PiconBackColor, 0x0000FF);
        QCOMPARE(s->readInteger("SkinHue", 0, false), 120);
        QCOMPARE(s->readInteger("SkinSaturation", 0, false), -30);
        QCOMPARE(s->readInteger("SkinBrightness", 0, false), 25);
        QCOMPARE(c.FontSize, 12);
        QVERIFY(c.PiconActivate && c.VLCActive && c.ZAPToServiceStream);
        QCOMPARE(c.PiconDim, 1);

        // The picked profile took the edits; the password only as the keyring marker.
        std::vector<ReceiverProfile> stored = ReadStoredProfiles(*s, f.secrets);
        QCOMPARE(stored.size(), size_t(1));
        // Compares the whole profile with the settings in use. An edit that reached the general
        // values but not the profile list would fail here.
        QCOMPARE(stored[0], CurrentProfile(c));
        // Both places that can hold the password are checked, the general value and the one of
        // profile 0.
        QCOMPARE(s->readString("Dreambox Password", "", false), SecretStore::Marker());
        QCOMPARE(s->readString("Profiles Password 0", "", false), SecretStore::Marker());

        // The window follows at once.
        QCOMPARE(f.main->config().DBIP, QString("10.0.0.7"));
        // The running window's own settings are looked at here, not the file: font, profile box
        // and status line follow without a restart.
        QCOMPARE(FormOf(*f.main).lvServ->font().pointSize(), 12);
        QVERIFY(FormOf(*f.main).tbFFTPUp->isVisible());
        auto* box = f.main->findChild<QComboBox*>("cbProfileName");
        QCOMPARE(box->currentText(), QString("Living room"));
        QCOMPARE(f.main->statusPanelText(1),
                 std::string("IP Address: 10.0.0.7 / FTP Port: 2121 / HTTP Port: 8080"));
        // The password was typed, saved and applied by now, so the log has had its chances to show
        // it.
        QVERIFY(!LoggedAnywhere(*f.main, "s3cret"));

        // Shown again: what was saved; the password in plain view now that hiding is off.
        d.show();
        QCOMPARE(u.eIP->text(), QString("10.0.0.7"));
        QCOMPARE(u.eProfilename->text(), QString("Living room"));
        QCOMPARE(u.ePassword->echoMode(), QLineEdit::Normal);
        QCOMPARE(u.cbZAPKey->currentIndex(), 1);
        // The field is filled from the saved list, so the blank lines typed before are gone.
        QCOMPARE(u.mWordList->toPlainText(), QString("BBC\nITV"));
        d.reject();
    }

    // Cancel drops the edits; the row colour goes back, the picon background colour and the
    // folders stay in use until the next start.
    void cancel() {
        OptionsFixture f;
        TFormOptions& d = f.open();
        Ui::TFormOptions& u = f.u();
        // Kept from before the change, as this is the colour Cancel has to bring back.
        const int row = f.main->config().RowColor;
        u.eIP->setText("10.9.9.9");
        d.setRowColor(0x112233);
        // A picked row colour applies to the window at once, before any Save. Cancel therefore has
        // to undo it actively.
        QCOMPARE(f.main->config().RowColor, 0x112233);
        d.setPiconBackColor(0x445566);
        f.ui->dirAnswers = {"/tmp/vlc"};
        d.browseFolder(u.eVLCDir);
        const QString global = f.main->config().GlobalPathData;
        d.reject();
        QCOMPARE(f.main->config().RowColor, row);
        QCOMPARE(f.main->config().PiconBackColor, 0x445566);
        QCOMPARE(f.main->config().VLCInstallDir, QString("/tmp/vlc"));
        // The picon and VLC folders never become the global data folder.
        QCOMPARE(f.main->config().GlobalPathData, global);
        QCOMPARE(f.main->config().DBIP, QString("192.168.0.5"));
        auto s = f.reread();
        // The new picon background lives in memory alone: the store still has the old value
        // 16777215, which is 0xFFFFFF, and the next start would read that.
        QCOMPARE(s->readInteger("PiconBackColor", 0, false), 16777215);
        QCOMPARE(s->readString("Dreambox IP Address", "", false), QString("192.168.0.5"));
        // The next showing reads the file, not the field.
        d.show();
        QCOMPARE(u.eIP->text(), QString("192.168.0.5"));
        d.reject();
    }

    // One failed rule at a time, in the fixed order; the dialog stays open with the input.
    void checks() {
        OptionsFixture f;
        TFormOptions& d = f.open();
        Ui::TFormOptions& u = f.u();
        // Leaving the port empty brings up the box during editing, without Save being pressed.
        f.type(u.eHTTPPort, "");
        QCOMPARE(f.boxTexts(), std::vector<std::string>{"HTTP Port must be a numeric value (default is 80)"});
        // Cleared so that the next comparison sees the next box alone.
        f.ui->boxes.clear();
        f.type(u.eFTPPort, "x");
        QCOMPARE(f.boxTexts(), std::vector<std::string>{"FTP Port must be a numeric value (default is 21)"});
        f.ui->boxes.clear();
        // A single space counts as not filled in. The three fields stay wrong from here on, which
        // the order of the checks below relies on.
        f.type(u.eUsername, " ");
        QCOMPARE(f.boxTexts(), std::vector<std::string>{"All fields must be filled"});
        f.ui->boxes.clear();

        u.eIP->setText("192.168.0.300");
        // The address is checked first: 300 is above the 255 a part may have, and the box speaks
        // of the address alone although both ports and the user name are wrong too.
        QVERIFY(!d.bSaveClick());
        QVERIFY(d.isVisible());
        QCOMPARE(f.boxTexts(),
                 std::vector<std::string>{"The IP Address must be a valid IP address like\n192.168.0.5 "
                                          "or dreambox.lan etc."});
        f.ui->boxes.clear();
        // A plain host name passes the address rule, so the next failure in line is the empty HTTP
        // port.
        u.eIP->setText("dreambox");
        QVERIFY(!d.bSaveClick());
        QCOMPARE(f.boxTexts(), std::vector<std::string>{"HTTP Port must be a numeric value (default is 80)"});
        f.ui->boxes.clear();
        // One above the highest port, 65535. It is a number but still refused, with the same text
        // as an empty field.
        u.eHTTPPort->setText("65536");
        QVERIFY(!d.bSaveClick());
        QCOMPARE(f.boxTexts(), std::vector<std::string>{"HTTP Port must be a numeric value (default is 80)"});
        // The refused input stays in the field for the user to correct.
        QCOMPARE(u.eHTTPPort->text(), QString("65536"));
        // None of the failed saves has written anything.
        QCOMPARE(f.reread()->readString("Dreambox IP Address", "", false), QString("192.168.0.5"));
        f.ui->boxes.clear();

        // ZAP without an address: the box, the values written, the dialog still open.
        u.eHTTPPort->setText("80");
        u.eFTPPort->setText("21");
        u.eUsername->setText("root");
        // An empty address passes the address rule by itself. With ZAP ticked it leads to a
        // different box, and the return value is false all the same.
        u.eIP->setText("");
        u.cbEnableZAP->setChecked(true);
        u.cbConfirmSort->setChecked(false);
        QVERIFY(!d.bSaveClick());
        QVERIFY(d.isVisible());
        QCOMPARE(f.boxTexts(),
                 std::vector<std::string>{
                     "If you want to enable the ZAP function, you must enter the IP address of the "
                     "Dreambox!"});
        auto s = f.reread();
        // The fallback "x" tells a stored empty address from a missing one.
        QCOMPARE(s->readString("Dreambox IP Address", "x", false), QString(""));
        // An option from another page was written too, so the save ran through in spite of the box
        // and the false result.
        QVERIFY(!s->readBool("ConfirmBeforeSort", true, false));
        d.reject();
    }

    void followingSwitches() {
        OptionsFixture f;
        f.open();
        Ui::TFormOptions& u = f.u();
        // SSL swaps only the standard ports, on a click.
        u.eHTTPPort->setText("80");
        u.eSSL->click();
        QCOMPARE(u.eHTTPPort->text(), QString("443"));
        // A second click takes the encrypted standard port back to the plain one.
        u.eSSL->click();
        QCOMPARE(u.eHTTPPort->text(), QString("80"));
        u.eHTTPPort->setText("8080");
        // 8080 belongs to neither pair of standard ports and is left alone.
        u.eSSL->click();
        QCOMPARE(u.eHTTPPort->text(), QString("8080"));
        // The IPv6 switch follows the address; ticked, FTP is passive and its choice hidden.
        u.eFTPActive->setChecked(true);
        u.eIP->setText("::1");
        // An IPv6 address settles the question, so the switch is ticked and locked. Active FTP was
        // chosen just before to make the change to passive visible.
        QVERIFY(u.eIPV6->isChecked());
        QVERIFY(!u.eIPV6->isEnabled());
        QVERIFY(u.eFTPPassive->isChecked());
        // isHidden asks whether this widget itself was hidden. isVisible would also be false when
        // a parent, such as a page behind another, isn't shown.
        QVERIFY(u.pFTPType->isHidden());
        QVERIFY(u.lFTPType->isHidden());
        u.eIP->setText("192.168.0.5");
        // An IPv4 address settles it the other way: unticked, and still locked.
        QVERIFY(!u.eIPV6->isChecked());
        QVERIFY(!u.eIPV6->isEnabled());
        QVERIFY(!u.pFTPType->isHidden());
        u.eIP->setText("dreambox");
        // A name can lead to either kind of address, so here the user may choose.
        QVERIFY(u.eIPV6->isEnabled());
        u.eIP->setText("");
        QVERIFY(!u.eIPV6->isEnabled());
        u.cbShowActiveService->setChecked(false);
        // Without the active service there is nothing to show a signal for, and the dependent
        // switch is locked.
        QVERIFY(!u.cbShowSignalStrength->isEnabled());
        f.dlg->reject();
    }

    void defaultButtons() {
        OptionsFixture f;
        TFormOptions& d = f.open();
        Ui::TFormOptions& u = f.u();
        // Values away from the defaults come first, so that the button has something to reset.
        u.eIP->setText("10.0.0.1");
        u.ePassword->setText("x");
        u.eFTPSSL->setChecked(true);
        u.bResetTCPIP->click();
        QCOMPARE(u.eIP->text(), QString("192.168.0.5"));
        QCOMPARE(u.ePassword->text(), QString("velkotin"));
        QVERIFY(!u.eFTPSSL->isChecked());
        u.bDefaultsForCable->click();
        QCOMPARE(u.ePathUserBouquets->text(), QString("/var/tuxbox/config/enigma/cable/"));
        // vers() is the settings version asked for by the default buttons, held until Save. The
        // cable button leaves it at 0, which is also the value for no request.
        QCOMPARE(d.vers(), 0);
        u.bDefaultsEnigma2->click();
        QCOMPARE(u.ePathSatellites->text(), QString("/etc/tuxbox/"));
        QCOMPARE(d.vers(), 4);
        u.bDefaultsForSat->click();
        // Each press replaces the request before it: 4 from the Enigma2 button is now 2, and this
        // one reaches Save.
        QCOMPARE(d.vers(), 2);
        // Nothing loaded: not marked changed.
        QCOMPARE(f.main->session().menu(), MenuState::Off);
        // Each of these differs from its default, so the checks after the button can't pass by
        // chance.
        u.cbDeleteBackup->setChecked(true);
        u.cbZAPKey->setCurrentIndex(2);
        u.cbFontSize->setCurrentText("14");
        u.cbHidePassword->setChecked(false);
        u.eIP->setText("10.0.0.2");
        u.bSetOptionsToDefaults->click();
        QVERIFY(!u.cbDeleteBackup->isChecked());
        QCOMPARE(u.cbZAPKey->currentIndex(), 0);
        QCOMPARE(u.cbFontSize->currentText(), QString("9"));
        QVERIFY(u.cbHidePassword->isChecked());
        // The general reset leaves the connection alone; that has its own button, used above.
        QCOMPARE(u.eIP->text(), QString("10.0.0.2"));
        u.bTVDefaults->click();
        QCOMPARE(u.mTVTypes->toPlainText(), QString("1\n4\n17\n22\n25"));
        // Pressed twice to show that a number already in the list isn't added again. The three new
        // ones go to the end of the five defaults.
        u.Button1->click();
        u.Button1->click();
        QCOMPARE(u.mTVTypes->toPlainText(), QString("1\n4\n17\n22\n25\n130\n133\n211"));
        // The list widths go back at once.
        QHeaderView* serv = FormOf(*f.main).lvServ->horizontalHeader();
        serv->resizeSection(0, 300);
        // The first and the last column checked are moved away from their defaults in opposite
        // directions, one wider and one narrower.
        serv->resizeSection(21, 10);
        u.bResetWidth->click();
        QCOMPARE(serv->sectionSize(0), 125);
        QCOMPARE(serv->sectionSize(21), 75);
        // The second list is reset by the same button.
        QCOMPARE(FormOf(*f.main).lvDet->horizontalHeader()->sectionSize(1), 160);
        d.setRowColor(1);
        u.sTrackBar1->setValue(40);
        // Resets the row colour in the running window and the colour sliders together. 15461355 is
        // 0xEBEBEB.
        u.bDefaultColors->click();
        QCOMPARE(f.main->config().RowColor, 15461355);
        QCOMPARE(u.sTrackBar1->value(), 0);
        // The settings version asked for is taken on Save.
        QVERIFY(d.bSaveClick());
        // Takes over the last request, 2 from the satellite button, even though no settings were
        // loaded.
        QCOMPARE(f.main->session().set().SettingsVersion, 2);
        QCOMPARE(f.main->session().set().ServFilename, std::string("services"));
        QCOMPARE(f.main->statusPanelText(3), std::string("Settings-type: 2"));
        // The next showing starts without a request.
        d.show();
        // The request was used up by the save. If it stayed, a later save would change the
        // settings version again without anyone asking.
        QCOMPARE(d.vers(), 0);
        d.reject();
    }

    // New, save, delete and reorder on the profiles page; Save writes the list.
    void profiles() {
        // The store is filled through the lambda. "Profiles" is the number of profiles and
        // "Profiles Name" without a number is the picked one, so both must agree with the numbered
        // entries.
        OptionsFixture f({}, [](SettingsStore& s) {
            s.writeInteger("Profiles", 3);
            StoreProfile(s, 0, "(Default)", "192.168.0.5");
            StoreProfile(s, 1, "Kitchen", "10.1.1.1");
            StoreProfile(s, 2, "Garage", "10.2.2.2");
            s.writeString("Profiles Name", "(Default)");
        });
        TFormOptions& d = f.open();
        Ui::TFormOptions& u = f.u();
        QCOMPARE(u.lvProfiles->count(), 3);
        // Selecting a row loads that profile's values into the fields.
        u.lvProfiles->setCurrentRow(1);
        QCOMPARE(u.eProfilename->text(), QString("Kitchen"));
        QCOMPARE(u.eIP->text(), QString("10.1.1.1"));
        u.bNewProfile->click();
        QCOMPARE(u.lvProfiles->count(), 4);
        QCOMPARE(u.eProfilename->text(), QString("New profile"));
        // A new profile starts as a copy of what the fields show, here Kitchen's address, with
        // just the name replaced.
        QCOMPARE(u.eIP->text(), QString("10.1.1.1"));
        u.bNewProfile->click();
        QCOMPARE(f.boxTexts(),
                 std::vector<std::string>{
                     "Can not add a new profile. A profile with the name \"New Profile\" already "
                     "exists."});
        f.ui->boxes.clear();
        // Names are compared ignoring case: "Garage" is already there. The refused save leaves the
        // row's name as it was.
        u.eProfilename->setText("garage");
        u.bSaveProfile->click();
        QCOMPARE(f.boxTexts(),
                 std::vector<std::string>{
                     "Can not save the profile. A profile with the name \"garage\" already exists."});
        f.ui->boxes.clear();
        u.eProfilename->setText("Attic");
        u.eIP->setText("10.4.4.4");
        // Saves into the selected row, so the new profile is renamed in place and no fifth row
        // appears.
        u.bSaveProfile->click();
        QCOMPARE(u.lvProfiles->item(3)->text(), QString("Attic"));

        // The first two dragged below the last: their order is kept, the edits stay with Attic.
        u.lvProfiles->clearSelection();
        u.lvProfiles->item(0)->setSelected(true);
        u.lvProfiles->item(1)->setSelected(true);
        // -1 stands for a drop below the last row. From (Default), Kitchen, Garage, Attic the two
        // selected rows move down together, which gives Garage, Attic, (Default), Kitchen.
        d.lvProfilesDragDrop(-1);
        QStringList order;
        for (int i = 0; i < u.lvProfiles->count(); ++i)
            order << u.lvProfiles->item(i)->text();
        QCOMPARE(order, (QStringList{"Garage", "Attic", "(Default)", "Kitchen"}));
        // The current row follows the profile, not the position: Attic went from row 3 to row 1.
        // If it stayed on the number, the fields would be saved into another profile.
        QCOMPARE(u.lvProfiles->currentRow(), 1);
        QCOMPARE(u.eIP->text(), QString("10.4.4.4"));

        u.lvProfiles->setCurrentRow(3);
        u.bDeleteProfile->click();
        QCOMPARE(u.lvProfiles->count(), 3);
        // The last row is gone, so the selection moves to the one above it and the fields are
        // loaded from there.
        QCOMPARE(u.lvProfiles->currentRow(), 2);
        QCOMPARE(u.eProfilename->text(), QString("(Default)"));

        QVERIFY(d.bSaveClick());
        auto s = f.reread();
        QCOMPARE(StoredProfileNames(*s), (QStringList{"Garage", "Attic", "(Default)"}));
        // The stored numbers follow the new order, so number 1 is now Attic and no longer Kitchen.
        QCOMPARE(s->readString("Profiles IP Address 1", "", false), QString("10.4.4.4"));
        // Three profiles use the numbers 0 to 2; an entry with number 3 would be a leftover.
        QVERIFY(!s->contains("Profiles Name 3"));
        // The profile selected when Save was pressed becomes the picked one.
        QCOMPARE(s->readString("Profiles Name", "", false), QString("(Default)"));
        auto* box = f.main->findChild<QComboBox*>("cbProfileName");
        QCOMPARE(box->count(), 3);
        QCOMPARE(box->currentText(), QString("(Default)"));

        // Deleting down to one profile, and no further.
        d.show();
        u.lvProfiles->setCurrentRow(0);
        // Two deletions take three profiles down to one. The third press, after the boxes are
        // cleared, has to be refused.
        u.bDeleteProfile->click();
        u.bDeleteProfile->click();
        f.ui->boxes.clear();
        u.bDeleteProfile->click();
        QCOMPARE(f.boxTexts(), std::vector<std::string>{
                                   "Delete not possible. There must always remain at least one profile."});
        d.reject();
    }

    void addressTest() {
        OptionsFixture f;
        TFormOptions& d = f.open();
        Ui::TFormOptions& u = f.u();
        QTcpServer server;
        // No port is given, so the system picks a free one. The connection can be made without the
        // test accepting it.
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const QString port = QString::number(server.serverPort());
        u.eIP->setText("127.0.0.1");
        u.eHTTPPort->setText(port);
        d.bTestIPClick();
        QCOMPARE(f.boxTexts(),
                 std::vector<std::string>{"Successfully connected to the Dreambox on IP address "
                                          "127.0.0.1 (port " +
                                          Str(port) + ")"});
        // Success and failure differ in the kind of box as well as in the text.
        QCOMPARE(f.ui->boxes[0].kind, BoxKind::Info);
        // Nothing listens on the port any more, so the same click now has its connection refused.
        server.close();
        f.ui->boxes.clear();
        d.bTestIPClick();
        QCOMPARE(f.boxTexts(), std::vector<std::string>{"Failed to connect to the Dreambox on IP address "
                                                        "127.0.0.1 (port " +
                                                        Str(port) + ")"});
        QCOMPARE(f.ui->boxes[0].kind, BoxKind::Error);
        f.ui->boxes.clear();
        // The two empty fields are tried one after the other. Each ends in its own box, and both
        // boxes are collected before the comparison.
        u.eIP->setText("");
        d.bTestIPClick();
        u.eIP->setText("127.0.0.1");
        u.eHTTPPort->setText("");
        d.bTestIPClick();
        QCOMPARE(f.boxTexts(),
                 (std::vector<std::string>{"You must first enter the Dreambox IP Address.",
                                           "You must enter the Dreambox HTTP port (normally 80)."}));
        // Checked after success, failure and both early ends: none of them may leave a wait cursor
        // behind.
        QVERIFY(QApplication::overrideCursor() == nullptr);
        d.reject();
    }

    void ftpLoginTest() {
        OptionsFixture f;
        TFormOptions& d = f.open();
        Ui::TFormOptions& u = f.u();
        // An FTP server on the local machine. With its default options it accepts "root" with
        // "dreambox" and refuses the other password used below.
        kestrova::test::FtpPeer peer;
        u.eIP->setText("127.0.0.1");
        u.eFTPPort->setText(QString::number(peer.port()));
        u.eUsername->setText("root");
        u.ePassword->setText("dreambox");
        d.bTestFTPClick();
        QCOMPARE(f.boxTexts(),
                 std::vector<std::string>{"Successfully connected to the Dreambox FTP server!\nIP "
                                          "address, FTP port number, username and password are "
                                          "correct."});
        f.ui->boxes.clear();
        u.ePassword->setText("very-s3cret");
        d.bTestFTPClick();
        // The password is shown as eight stars although the one typed has eleven characters, so
        // not even its length can be read from the box.
        QCOMPARE(f.boxTexts(),
                 std::vector<std::string>{"Could not login to the Dreambox with username \"root\" and "
                                          "password \"********\".\n\nCheck the username and "
                                          "password and try again."});
        f.ui->boxes.clear();
        int closed;
        {
            // A server that lives just for this block. Its port is noted while it runs, and when
            // the block ends nobody listens there, which makes the connection fail without
            // guessing a free number.
            kestrova::test::FtpPeer gone;
            closed = gone.port();
        }
        u.eFTPPort->setText(QString::number(closed));
        d.bTestFTPClick();
        QCOMPARE(f.boxTexts(),
                 std::vector<std::string>{"Could not connect to the Dreambox on address 127.0.0.1, "
                                          "port " +
                                          std::to_string(closed) +
                                          ".\n\nCheck the IP "
                                          "address and the port number and try again."});
        // Covers the refused login as well, where the password was sent and an error text was
        // made.
        QVERIFY(!LoggedAnywhere(*f.main, "s3cret"));
        d.reject();
    }

    // A receiver that insists on TLS, then its self-signed certificate trusted by its fingerprint:
    // kept with the profile on Save.
    void ftpLoginTestWithTls() {
        // Declared before the peer so that it is destroyed after it: the certificate and key files
        // must exist as long as the server may read them.
        kestrova::test::TempDir certDir;
        auto cert = kestrova::test::MakeSelfSignedCertificate(certDir.path());
        kestrova::test::FtpPeerOptions o;
        o.tlsCert = cert.cert;
        o.tlsKey = cert.key;
        kestrova::test::FtpPeer peer(o);
        OptionsFixture f;
        TFormOptions& d = f.open();
        Ui::TFormOptions& u = f.u();
        u.eIP->setText("127.0.0.1");
        u.eFTPPort->setText(QString::number(peer.port()));
        u.ePassword->setText("dreambox");
        d.bTestFTPClick();
        const std::string port = std::to_string(peer.port());
        // The plain login is refused by the server. The box names the switch to tick, so this
        // isn't mistaken for a wrong password.
        QCOMPARE(f.boxTexts(),
                 std::vector<std::string>{
                     "The Dreambox FTP server on address 127.0.0.1, port " + port +
                     " only accepts a login over SSL/TLS.\n\nTick \"SSL/TLS\" beside the FTP port "
                     "and try again."});
        f.ui->boxes.clear();
        u.eFTPSSL->setChecked(true);
        // The answers are set before the click because the question comes up, and is answered,
        // inside it.
        f.ui->answers = {Answer::No};
        d.bTestFTPClick();
        QCOMPARE(f.ui->questions.size(), size_t(1));
        // The user sees the fingerprint in its display form, while the store further down keeps
        // the plain sha256 text.
        QVERIFY(f.ui->questions[0].text.find(FormatFingerprint(cert.sha256)) != std::string::npos);
        // Saying No ends the test quietly: the user has just decided it, so no error box follows.
        QVERIFY(f.boxTexts().empty());
        f.ui->answers = {Answer::Yes};
        // The No was not remembered, so the question comes again and the login goes on after Yes.
        d.bTestFTPClick();
        QCOMPARE(f.boxTexts(),
                 std::vector<std::string>{"Successfully connected to the Dreambox FTP server!\nIP "
                                          "address, FTP port number, username and password are "
                                          "correct."});
        QVERIFY(d.bSaveClick());
        auto s = f.reread();
        // The accepted fingerprint is written twice, as the general value and with profile 0, so
        // it comes back when that profile is picked.
        QCOMPARE(s->readString("FTP TLS Fingerprint", "", false), QString::fromStdString(cert.sha256));
        QCOMPARE(s->readString("Profiles FTP TLS Fingerprint 0", "", false),
                 QString::fromStdString(cert.sha256));
        // Trusted now: no question the next time.
        f.ui->questions.clear();
        f.ui->boxes.clear();
        d.show();
        d.bTestFTPClick();
        QVERIFY(f.ui->questions.empty());
        QCOMPARE(f.boxTexts().size(), size_t(1));
        QVERIFY(f.boxTexts()[0].starts_with("Successfully connected"));
        d.reject();
    }

    void optionsCommand() {
        OptionsFixture f;
        // Shows the main window alone. open() isn't used here, because the dialog has to be opened
        // by the commands themselves.
        f.show();
        TFormOptions* d = f.main->formOptions();
        QCOMPARE(d->objectName(), QString("FormOptions"));
        // The toolbar button and the menu item both open it, modally.
        for (QAction* a : {FormOf(*f.main).tbOptions, FormOf(*f.main).fmOptions}) {
            // Has to be queued before trigger(), which doesn't return while the modal dialog is
            // open. The timer fires inside the dialog's own event loop, checks it there and closes
            // it.
            QTimer::singleShot(0, d, [d] {
                QVERIFY(d->isVisible() && d->isModal());
                d->reject();
            });
            a->trigger();
            // Reached once the dialog was closed from the timer. The same dialog object is used
            // again for the second command.
            QVERIFY(!d->isVisible());
        }
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so moc's output is
// included below, after the class.
KESTROVA_QTEST_MAIN(OptionsDialogTest)
#include "test_options_dialog.moc"
