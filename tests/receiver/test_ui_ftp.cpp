// The FTP dialog over a real main window, against the receiver's FTP peer.
#include <QComboBox>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include "FtpCommands.h"
#include "FtpPeer.h"
#include "Profiles.h"
#include "ReceiverSettings.h"
#include "TFormFTP.h"
#include "WebTelnetPeers.h"
#include "test_ui_support.h"
#include "ui_TFormFTP.h"

namespace fs = std::filesystem;
using namespace kestrova;
using namespace kestrova::ui;
using namespace kestrova::ui::test;
using kestrova::test::FtpPeer;
using kestrova::test::TempDir;

namespace {

// The real version-4 set as a receiver holds it: satellites.xml in /etc/tuxbox/.
void PutRealSet(FtpPeer& peer) {
    // The whole tree has to be in /etc/enigma2/ before the next line can move one file out of it.
    kestrova::test::PutTree(peer, kestrova::test::RealSetPath(), "/etc/enigma2/");
    // With satellites.xml in another folder than lamedb, a receive has to fetch from two folders.
    // This form of rename throws when the source is missing, so a broken fixture stops the test
    // here.
    fs::rename(peer.local("/etc/enigma2/satellites.xml"), peer.local("/etc/tuxbox/satellites.xml"));
}

// A main window whose connection is the peer (port 1 when there is none: nothing listens there).
struct FtpFixture {
    // Builds the window with its settings already in place, shows it, installs the FTP commands
    // and leaves the dialog hidden. Each test decides when to show the dialog, because showing it
    // resets it.
    FtpFixture(int port, const std::string& dataDir, const std::function<void(SettingsStore&)>& more = {})
        : window({}, [&](SettingsStore& s) {
              s.writeString("Dreambox IP Address", "127.0.0.1");
              s.writeString("Dreambox FTP Port Number", QString::number(port));
              s.writeString("Dreambox Username", "root");
              s.writeString("Dreambox Password", "dreambox");
              s.writeString("Global Path Data", QString::fromStdString(dataDir));
              // The receive test expects that no box at all was recorded.
              s.writeBool("ShowResultMessages", false);
              // Runs after the defaults above, so a test can add keys or overwrite one of these.
              if (more) more(s);
          }) {
        window.show();
        // Both pointers are borrowed: the fixture never deletes them and they are used only while
        // the window lives.
        commands = InstallFtpCommands(*window.main, window.context);
        form = commands->formFTP();
    }
    Ui::TFormFTP& f() { return form->form(); }
    // Returns one string per text block. A document has at least one block even when empty, so an
    // empty memo gives one empty string and not an empty list; tests join the lines to check for
    // emptiness.
    QStringList memo() const {
        QStringList out;
        for (QTextBlock b = form->form().Memo1->document()->begin(); b.isValid(); b = b.next())
            out << b.text();
        return out;
    }
    // Matches a part of a single line; a text that runs over two memo lines is never found.
    bool memoHas(const QString& needle) const {
        for (const QString& l : memo())
            if (l.contains(needle)) return true;
        return false;
    }
    // The colour of the first memo line that holds the text.
    QColor memoColour(const QString& needle) const {
        // Reads the colour of the line's first fragment only. When no line matches, the result is
        // an invalid colour, which compares unequal to a real one such as red.
        for (QTextBlock b = form->form().Memo1->document()->begin(); b.isValid(); b = b.next())
            if (b.text().contains(needle)) return b.begin().fragment().charFormat().foreground().color();
        return {};
    }
    // Searches every box recorded since the list was last cleared, so a test that checks for a
    // second occurrence has to clear it first.
    bool boxShown(std::string_view needle) const {
        for (const auto& b : window.ui->boxes)
            if (b.text.find(needle) != std::string::npos) return true;
        return false;
    }

    // Declared first because the two pointers below are taken from it in the constructor body.
    MainWindowFixture window;
    FtpCommands* commands = nullptr;
    TFormFTP* form = nullptr;
};

}  // namespace

// Qt Test runs each private slot as a test of its own. Each one builds its own fixture and
// folders, so no test depends on what another left behind.
class TestUiFtp : public QObject {
    Q_OBJECT
  private slots:
    void receiveThroughTheDialogOpensTheSetWithThePanelDisabledMeanwhile();
    void fastDownloadWritesTheLogWhileTheDialogIsHidden();
    void showResetsTheDialogAndCloseStoresTheCheckBoxes();
    void profileChoiceSwitchesConnectionAndDataFolder();
    void pinnedFingerprintBelongsToTheProfile();
    void userCommandShowsTheBusyCursorAndDisablesBack();
    void reloadOverHttpsAsksToTrustTheWebCertificate();
};

// Runs a full receive against the peer. A timer samples the dialog during the transfer, and the
// result is then checked in the window, on disk and in both logs.
void TestUiFtp::receiveThroughTheDialogOpensTheSetWithThePanelDisabledMeanwhile() {
    KESTROVA_QSKIP_WITHOUT_REAL_SET();
    FtpPeer peer;
    PutRealSet(peer);
    TempDir data;
    // The peer already has its port and its files here, and the data folder is still empty, so a
    // lamedb found there later came from the transfer.
    FtpFixture fx(peer.port(), data.str());
    fx.form->show();
    QCOMPARE(fx.f().eIPAddress->text(), QString("127.0.0.1"));
    QVERIFY(fx.f().DataPathGlobal->isChecked());
    // Showing the dialog is enough to point the set at the global data folder; no transfer has run
    // yet.
    QCOMPARE(fx.window.main->session().set().Dir, data.str());

    // Watches the dialog while the transfer runs: the windows keep processing timers meanwhile.
    int busyTicks = 0, enabledWhileBusy = 0;
    // The click below returns only when the receive is over, so the dialog can be watched only
    // from a timer that fires inside that call.
    QTimer watch;
    watch.setInterval(2);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Ticks before and after the transfer do not count, as the panel is rightly enabled then.
        if (!fx.commands->busy()) return;
        ++busyTicks;
        // Counted here and checked after the click: a failing QVERIFY inside the lambda would
        // leave only the lambda, not the test.
        if (fx.f().Panel1->isEnabled() || fx.f().bReceive->isEnabled()) ++enabledWhileBusy;
    });
    // Must start before the click, which blocks this function until the transfer has ended.
    watch.start();
    fx.f().bReceive->click();
    watch.stop();

    // Without at least one busy tick, the zero in the next check would prove nothing.
    QVERIFY2(busyTicks > 0, "the window did not process its timers during the transfer");
    QCOMPARE(enabledWhileBusy, 0);
    QVERIFY(fx.f().Panel1->isEnabled());
    QVERIFY(!fx.form->isVisible());  // closed with OK after the receive
    QCOMPARE(fx.form->result(), int(QDialog::Accepted));
    QVERIFY(fx.window.main->session().loaded());
    QCOMPARE(fx.window.main->session().set().SettingsVersion, 4);
    // Compares the whole content with the source file, so a cut or altered transfer fails here.
    QCOMPARE(kestrova::test::ReadFile(data.path() / "lamedb"),
             kestrova::test::ReadFile(kestrova::test::RealSetPath() / "lamedb"));
    QVERIFY(fx.window.ui->boxes.empty());

    // Every step in the FTP log, the same steps in the run log.
    QVERIFY(fx.memoHas("** Retrieving file \"/etc/enigma2/lamedb\" **"));
    // This file comes from the other folder, the one PutRealSet moved it to.
    QVERIFY(fx.memoHas("** Retrieving file \"/etc/tuxbox/satellites.xml\" **"));
    QVERIFY(fx.memoHas("Dreambox response: "));
    // The run log is searched for the exact text and severity, while memoHas accepts a part of a
    // line.
    bool inRunLog = false;
    for (const LogRow& r : fx.window.main->runLog().rows())
        if (r.Text == "** Retrieving file \"/etc/enigma2/lamedb\" **" && r.Severity == "Info")
            inRunLog = true;
    QVERIFY(inRunLog);
    // The newest line is visible.
    QTextCursor end(fx.f().Memo1->document());
    // Moves a separate cursor over the same document, so the memo's own cursor, which is being
    // checked, stays where the log left it.
    end.movePosition(QTextCursor::End);
    QCOMPARE(fx.f().Memo1->textCursor().position(), end.position());
}

// Makes the same connection fail twice, first with the dialog hidden and then from the open
// dialog, to compare where the error is reported.
void TestUiFtp::fastDownloadWritesTheLogWhileTheDialogIsHidden() {
    TempDir data;
    // Nothing listens on port 1: the connect fails.
    FtpFixture fx(1, data.str(), [&](SettingsStore& s) {
        s.writeString("LastUsedDirectory", QString::fromStdString(data.str()));
    });
    QVERIFY(!fx.form->isVisible());
    // Called directly, without a click, and reports the failed download by returning false.
    QVERIFY(!fx.commands->tbFFTPDownClick());

    const QString notConnected =
        "Could not connect to Dreambox. Check IP Address, network settings and status of Dreambox.";
    QVERIFY(fx.memoHas(notConnected));
    QCOMPARE(fx.memoColour(notConnected), QColor(Qt::red));
    // The user does not see the dialog: boxes say it.
    QVERIFY(fx.boxShown(notConnected.toStdString()));
    QVERIFY(fx.boxShown("There were errors retrieving the files from the Dreambox."));
    // The tool bar has to be usable again after a failure too, not only after a completed
    // download.
    QVERIFY(FormOf(*fx.window.main).ToolBar1->isEnabled());
    QVERIFY(!fx.window.main->session().loaded());
    // A connection that never came up must not leave partial files in the data folder.
    QVERIFY(fs::is_empty(data.path()));

    // The same failure from the dialog writes its log but shows no connect box.
    fx.form->show();
    QVERIFY(fx.memo().join("").isEmpty());  // each showing starts a fresh log
    // The hidden run already recorded both messages; if they stayed, the checks below would read
    // old boxes.
    fx.window.ui->boxes.clear();
    fx.f().bReceive->click();
    QVERIFY(fx.memoHas(notConnected));
    QVERIFY(!fx.boxShown(notConnected.toStdString()));
    // The closing summary appears in both cases; only the connect message depends on whether the
    // dialog is visible.
    QVERIFY(fx.boxShown("There were errors retrieving the files from the Dreambox."));
    // A failed receive leaves the dialog open for another try, whereas a successful one closes it
    // with Accepted.
    QVERIFY(fx.form->isVisible());
    QVERIFY(fx.f().Panel1->isEnabled());
}

// Follows the dialog through one showing: state left over from before is cleared, check boxes come
// from the store, and closing writes them back.
void TestUiFtp::showResetsTheDialogAndCloseStoresTheCheckBoxes() {
    TempDir data, profileData;
    FtpFixture fx(1, data.str(), [&](SettingsStore& s) {
        s.writeString("User Telnet Command", "");
        // Stored as false while AutoReload is not stored at all, so the showing below covers both
        // a saved value and a default.
        s.writeBool("CleanUpDreambox", false);
    });
    // Before the first showing the send's boxes are unticked.
    QVERIFY(!fx.form->cleanUpTicked() && !fx.form->autoReloadTicked() && !fx.form->piconUploadTicked());

    // This line, the stage and the ticked box are leftovers on purpose; the showing has to clear
    // all three.
    fx.commands->ftpLog().append("left from before");
    fx.form->TelnetStage = 7;
    fx.f().cbSelectiveReceive->setChecked(true);
    fx.form->show();
    QVERIFY(!fx.f().cbCleanUpDreambox->isChecked());  // stored
    QVERIFY(fx.f().cbAutoReload->isChecked());        // default, now written
    QVERIFY(!fx.f().cbPiconUpload->isChecked());
    // Showing the dialog writes the missing default into the store as well as ticking the box.
    QVERIFY(fx.window.settings.contains("AutoReload"));
    QVERIFY(!fx.f().cbSelectiveReceive->isChecked());
    QCOMPARE(fx.form->TelnetStage, 0);
    QVERIFY(!fx.memoHas("left from before"));
    // isVisibleTo asks whether the button itself is hidden within the form, whatever the state of
    // the windows above it.
    QVERIFY(!fx.f().bCustomCmd->isVisibleTo(fx.form));
    QVERIFY(fx.f().bBrowse->isEnabled());

    // Both boxes were unticked, so the values read back after closing differ from those at the
    // start.
    fx.f().cbCleanUpDreambox->setChecked(true);
    fx.f().cbPiconUpload->setChecked(true);
    fx.f().bBack->click();
    QVERIFY(!fx.form->isVisible());
    QCOMPARE(fx.form->result(), int(QDialog::Accepted));
    QVERIFY(fx.window.settings.readBool("CleanUpDreambox", false, false));
    QVERIFY(fx.window.settings.readBool("PiconUpload", false, false));
    // The default passed is the opposite of the expected value, so a missing entry would fail the
    // check instead of passing by chance.
    QVERIFY(!fx.window.settings.readBool("DataPathMode", true, false));
    // The fast upload takes the boxes as the dialog left them.
    SendOptions o = fx.commands->sendOptions(true);
    QVERIFY(o.cleanUp && o.autoReload && o.piconUpload && o.quick);
}

// Switches from the first profile to a second one with its own address, port, IPv6 flag and data
// folder, and follows the change through dialog, config, session and main window.
void TestUiFtp::profileChoiceSwitchesConnectionAndDataFolder() {
    TempDir global, second;
    FtpFixture fx(1, global.str(), [&](SettingsStore& s) {
        s.writeInteger("Profiles", 2);
        // Two numbered profiles follow, counted from 0; the name without a number selects the
        // active one, here number 0.
        s.writeString("Profiles Name", "Living room");
        s.writeString("Profiles Name 0", "Living room");
        s.writeString("Profiles IP Address 0", "127.0.0.1");
        s.writeString("Profiles Name 1", "Bedroom");
        s.writeString("Profiles IP Address 1", "127.0.0.2");
        s.writeString("Profiles FTP Port 1", "2121");
        s.writeBool("Profiles IPV6 1", true);
        // Only the second profile has a data folder of its own, so choosing it also has to move
        // the set.
        s.writeString("Profiles Local Path Data 1", QString::fromStdString(second.str()));
    });
    fx.form->show();
    QComboBox* box = fx.f().cbProfileName;
    QCOMPARE(box->count(), 2);
    QCOMPARE(box->currentText(), QString("Living room"));
    QVERIFY(fx.f().DataPathGlobal->isChecked());

    box->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt sends for a choice by the user, so the
    // test sends it itself.
    emit box->activated(1);
    // A reference to the window's live config, so later changes of the profile show through it.
    Config& c = fx.window.main->config();
    QCOMPARE(c.ProfilesName, QString("Bedroom"));
    QCOMPARE(fx.f().eIPAddress->text(), QString("127.0.0.2"));
    QCOMPARE(fx.f().eLLDir->text(), QString::fromStdString(second.str()));
    QVERIFY(fx.f().DataPathProfile->isChecked());
    // Browsing is off while the profile's folder is in use and comes back with the global one
    // below.
    QVERIFY(!fx.f().bBrowse->isEnabled());
    QCOMPARE(fx.window.main->session().set().Dir, second.str());
    // IPv6: the telnet commands and the picon upload are off.
    QVERIFY(!fx.f().cbPiconUpload->isEnabled());
    QVERIFY(!fx.f().bReboot->isEnabled());
    // The main window's profile box and status bar follow.
    auto* mainBox = FormOf(*fx.window.main).sb->findChild<QComboBox*>("cbProfileName");
    QVERIFY(mainBox);
    QCOMPARE(mainBox->currentText(), QString("Bedroom"));
    QVERIFY(fx.window.main->statusPanelText(1).find("127.0.0.2") != std::string::npos);
    // Derives the connection from the switched config, which shows that a transfer started now
    // would use the second profile.
    FtpSettings s = FtpSettingsFromConfig(c, fx.window.settings);
    QCOMPARE(s.host, std::string("127.0.0.2"));
    QCOMPARE(s.port, std::string("2121"));
    QVERIFY(s.ipv6);

    // Back to the global folder by its button.
    fx.f().DataPathGlobal->click();
    QCOMPARE(fx.window.main->session().set().Dir, global.str());
    QVERIFY(fx.f().bBrowse->isEnabled());
}

// Checks that the FTP pin and the web pin are stored apart from each other and separately for each
// profile.
void TestUiFtp::pinnedFingerprintBelongsToTheProfile() {
    TempDir data;
    FtpFixture fx(1, data.str(), [&](SettingsStore& s) {
        s.writeInteger("Profiles", 2);
        s.writeString("Profiles Name", "A");
        s.writeString("Profiles Name 0", "A");
        s.writeString("Profiles Name 1", "B");
    });
    const std::string pin(64, 'a');
    Config& c = fx.window.main->config();
    QVERIFY(FtpSettingsFromConfig(c, fx.window.settings).trust.pinnedSha256.empty());
    // Stored in a normal form: colons go and letters become lower case. The two letters before the
    // colon and the 62 after it give the 64 characters of pin.
    StorePinnedFingerprint(fx.window.settings, c, "AA:" + std::string(62, 'A'));
    QCOMPARE(FtpSettingsFromConfig(c, fx.window.settings).trust.pinnedSha256, pin);
    QCOMPARE(fx.window.settings.readString(ProfileFingerprintName(0), {}, false),
             QString::fromStdString(pin));
    // The web interface's certificate is trusted on its own, never through the FTP pin.
    QVERIFY(WebSettingsFromConfig(c, fx.window.settings).trust.pinnedSha256.empty());
    const std::string webPin(64, 'b');
    StorePinnedWebFingerprint(fx.window.settings, c, webPin);
    QCOMPARE(WebSettingsFromConfig(c, fx.window.settings).trust.pinnedSha256, webPin);
    // Storing the web pin must leave the FTP pin as it was.
    QCOMPARE(FtpSettingsFromConfig(c, fx.window.settings).trust.pinnedSha256, pin);
    QCOMPARE(fx.window.settings.readString(ProfileWebFingerprintName(0), {}, false),
             QString::fromStdString(webPin));
    // Another profile has no pin of its own.
    QVERIFY(ApplyProfile(fx.window.settings, fx.window.context.secrets, c, "B"));
    QVERIFY(FtpSettingsFromConfig(c, fx.window.settings).trust.pinnedSha256.empty());
    // A text that is no fingerprint is never stored.
    StorePinnedFingerprint(fx.window.settings, c, "not a fingerprint");
    // Profile B is still active, so a wrongly stored text would appear under number 1.
    QVERIFY(!fx.window.settings.contains(ProfileFingerprintName(1)));
}

// The user command: busy cursor and "Back" disabled until it ended, then both restored; the
// "Restart Enigma2" button sends the restart.
void TestUiFtp::userCommandShowsTheBusyCursorAndDisablesBack() {
    kestrova::test::TelnetPeer shell;
    if (!shell.started()) QSKIP(shell.failure().c_str());
    TempDir data;
    FtpFixture fx(1, data.str(), [&](SettingsStore& s) { s.writeString("User Telnet Command", "ls"); });
    // Must be set before the first command, as the peer listens on a port of its own.
    fx.commands->setTelnetPort(shell.port());
    fx.form->show();
    fx.f().bCustomCmd->click();
    // Unlike the receive, this click returns while the command is still running, so the busy state
    // can be checked directly.
    QVERIFY(QApplication::overrideCursor() != nullptr);
    QVERIFY(!fx.f().bBack->isEnabled());
    // Keeps processing events until the line appears, for at most 15 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(fx.memoHas("User command sent."), 15000);
    QTRY_VERIFY(fx.f().bBack->isEnabled());
    // Checked without waiting, so the cursor must already be restored by the time Back is enabled.
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QCOMPARE(shell.commands(), std::vector<std::string>{"ls"});

    fx.f().bEnigma2Restart->setVisible(true);
    fx.f().bEnigma2Restart->click();
    QTRY_VERIFY_WITH_TIMEOUT(fx.memoHas("Enigma2 restart command successfully sent"), 15000);
    // The peer keeps all commands it received, in order. The extra parentheses stop the macro from
    // splitting the list at its comma.
    QCOMPARE(shell.commands(), (std::vector<std::string>{"ls", "killall -9 enigma2"}));
    fx.f().bBack->click();
}

// The reload over HTTPS with an unknown certificate: the trust question, the web pin stored (never
// the FTP one), and the reload then done.
void TestUiFtp::reloadOverHttpsAsksToTrustTheWebCertificate() {
    TempDir certDir, data;
    auto cert = kestrova::test::MakeSelfSignedCertificate(certDir.path());
    kestrova::test::WebPeerOptions o;
    o.tlsCert = cert.cert;
    o.tlsKey = cert.key;
    kestrova::test::WebPeer web(o);
    FtpFixture fx(1, data.str(), [&](SettingsStore& s) {
        // The web interface has its own port setting; FTP stays on port 1, as the reload does not
        // need it.
        s.writeString("Dreambox HTTP Port Number", QString::number(web.port()));
        s.writeBool("SSL", true);
    });
    fx.form->show();
    // The answer has to be ready before the reload, which asks its question while it runs.
    fx.window.ui->answers = {Answer::Yes};
    fx.commands->reloadSettings();
    QTRY_VERIFY_WITH_TIMEOUT(fx.memoHas("Reload of lamedb and userbouquets succeded."), 15000);
    QTRY_VERIFY(fx.f().bBack->isEnabled());
    Config& c = fx.window.main->config();
    // The stored pin is the fingerprint of the certificate the peer really presents.
    QCOMPARE(WebSettingsFromConfig(c, fx.window.settings).trust.pinnedSha256, cert.sha256);
    QVERIFY(FtpSettingsFromConfig(c, fx.window.settings).trust.pinnedSha256.empty());
    // Exactly one question: once the certificate is accepted, the reload finishes without asking
    // again.
    QCOMPARE(fx.window.ui->questions.size(), size_t(1));
    QVERIFY(fx.window.ui->questions[0].text.find("The TLS certificate of the Dreambox is not trusted.") !=
            std::string::npos);
    fx.f().bBack->click();
}

// The test class is declared in a .cpp file, so its moc output is included after this line.
KESTROVA_QTEST_MAIN(TestUiFtp)
#include "test_ui_ftp.moc"
