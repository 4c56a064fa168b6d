// The keyring is asked only when a password is needed or changed: the window's start asks it
// nothing, the first connection reads once for the run, an unchanged options save writes nothing,
// a changed one writes each changed password once, and a profile switch reads the profile it needs.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include "ReceiverSettings.h"
#include "TFormOptions.h"
#include "test_ui_support.h"
#include "ui_TFormOptions.h"

using namespace kestrova;
using namespace kestrova::ui;
using namespace kestrova::ui::test;

namespace {

// A second start: the file holds only markers, the keyring the passwords.
void StoreSecondStart(SettingsStore& s) {
    s.writeString("Profiles Name", "Office");
    s.writeString("Dreambox Password", SecretStore::Marker());
    s.writeInteger("Profiles", 2);
    const QStringList names{"Office", "Home"};
    const QStringList ips{"10.0.0.1", "10.0.0.2"};
    for (int i = 0; i < 2; ++i) {
        auto v = [i](const char* prefix) { return ProfileValueName(prefix, i); };
        s.writeString(v("Profiles Name "), names[i]);
        s.writeString(v("Profiles IP Address "), ips[i]);
        s.writeString(v("Profiles Username "), "root");
        s.writeString(v("Profiles Password "), SecretStore::Marker());
    }
    s.sync();
}

struct Fixture : MainWindowFixture {
    Fixture() : MainWindowFixture({}, StoreSecondStart) {
        fake().entries = {{"dreambox password", "pw-office"},
                          {"profiles password 0", "pw-office"},
                          {"profiles password 1", "pw-home"}};
    }
    MemorySecretBackend& fake() { return static_cast<MemorySecretBackend&>(secrets.backend()); }
    QStringList take() {
        QStringList out = fake().asked;
        fake().asked.clear();
        return out;
    }
    TFormOptions& openOptions() {
        TFormOptions* dlg = main->formOptions();
        dlg->show();
        return *dlg;
    }
};

}  // namespace

class KeyringOnDemandTest : public QObject {
    Q_OBJECT
  private slots:
    void startAndConnections() {
        Fixture f;
        f.show();
        QCOMPARE(f.take(), QStringList{});

        // Every FTP, telnet and web action takes its settings from here.
        QCOMPARE(FtpSettingsFromConfig(f.config, f.settings).password, std::string("pw-office"));
        QCOMPARE(f.take(), QStringList{"read dreambox password"});
        QCOMPARE(FtpSettingsFromConfig(f.config, f.settings).password, std::string("pw-office"));
        QCOMPARE(WebSettingsFromConfig(f.config, f.settings).password, std::string("pw-office"));
        QCOMPARE(f.take(), QStringList{});
    }

    void optionsSaves() {
        Fixture f;
        f.show();
        TFormOptions& d = f.openOptions();
        QCOMPARE(d.form().ePassword->text(), QString("pw-office"));
        QVERIFY(!f.take().contains(QRegularExpression("^write ")));

        // Unchanged: nothing is written, also not the stored profiles the page did not show.
        QVERIFY(d.bSaveClick());
        QCOMPARE(f.take().filter(QRegularExpression("^(write|remove) ")), QStringList{});

        TFormOptions& again = f.openOptions();
        QCOMPARE(f.take(), QStringList{});  // read once for the run
        again.form().ePassword->setText("n3w-pw");
        QVERIFY(again.bSaveClick());
        QStringList writes = f.take().filter(QRegularExpression("^write "));
        writes.sort();
        QCOMPARE(writes, (QStringList{"write dreambox password", "write profiles password 0"}));
        QCOMPARE(f.fake().entries.at("dreambox password"), QString("n3w-pw"));
        QCOMPARE(f.fake().entries.at("profiles password 0"), QString("n3w-pw"));
        QCOMPARE(f.fake().entries.at("profiles password 1"), QString("pw-home"));
        QCOMPARE(FtpSettingsFromConfig(f.config, f.settings).password, std::string("n3w-pw"));
        QCOMPARE(f.take(), QStringList{});
    }

    void profileSwitch() {
        Fixture f;
        f.show();
        auto* box = f.main->findChild<QComboBox*>("cbProfileName");
        QVERIFY(box);
        const int home = box->findText("Home");
        QVERIFY(home >= 0);
        box->setCurrentIndex(home);
        emit box->activated(home);
        const QStringList asked = f.take();
        QVERIFY(asked.contains("read profiles password 1"));
        QCOMPARE(asked.filter(QRegularExpression("^write ")), QStringList{"write dreambox password"});
        QCOMPARE(f.fake().entries.at("dreambox password"), QString("pw-home"));
        QCOMPARE(FtpSettingsFromConfig(f.config, f.settings).password, std::string("pw-home"));
        QCOMPARE(f.take(), QStringList{});

        // The next start reads the switched profile's password from its own entry.
        Config next;
        std::unique_ptr<SettingsStore> s = f.reread();
        ReadConfiguration(*s, f.secrets, next, f.dir.path() + "/none.ini");
        QCOMPARE(next.DBIP, QString("10.0.0.2"));
        QCOMPARE(next.DBPassword.value(), QString("pw-home"));
    }

    void movedProfilesKeepTheirPasswords() {
        Fixture f;
        f.show();
        // Rows written over each other: each is read from where it was before any is written.
        std::vector<ReceiverProfile> rows = ReadStoredProfiles(f.settings, f.secrets);
        std::swap(rows[0], rows[1]);
        f.take();
        WriteStoredProfiles(f.settings, f.secrets, rows);
        QCOMPARE(f.fake().entries.at("profiles password 0"), QString("pw-home"));
        QCOMPARE(f.fake().entries.at("profiles password 1"), QString("pw-office"));
        // Unmoved rows are not even read.
        rows = ReadStoredProfiles(f.settings, f.secrets);
        f.take();
        WriteStoredProfiles(f.settings, f.secrets, rows);
        QCOMPARE(f.take(), QStringList{});
    }

    void unusableKeyringIsToldOnce() {
        Fixture f;
        f.fake().available = false;
        f.show();
        QCOMPARE(f.take(), QStringList{});
        QVERIFY(f.ui->boxes.empty());
        FtpSettingsFromConfig(f.config, f.settings);
        QCOMPARE(f.take(), QStringList{"read dreambox password"});
        // The options dialog tells it, once for the run; nothing asks the keyring again.
        TFormOptions& d = f.openOptions();
        QVERIFY(d.bSaveClick());
        f.openOptions();
        QVERIFY(f.openOptions().bSaveClick());
        QCOMPARE(f.take(), QStringList{});
        size_t notices = 0;
        for (const auto& b : f.ui->boxes)
            if (b.text == SecretStore::NoticeText()) ++notices;
        QCOMPARE(notices, size_t(1));
    }
};

KESTROVA_QTEST_MAIN(KeyringOnDemandTest)
#include "keyring_on_demand_test.moc"
