// The main window's web commands over a real main window and its lists, against the web peer.
#include <QLabel>
#include <QTableView>
#include <QToolBar>

#include "EditingLists.h"
#include "WebCommandsUi.h"
#include "WebRequests.h"
#include "WebTelnetPeers.h"
#include "test_ui_support.h"
#include "ui_TFormMain.h"

using namespace kestrova;
using namespace kestrova::ui;
using namespace kestrova::ui::test;
using kestrova::test::WebPeer;

namespace {

// A main window with the editing lists over a copy of the real set, its web connection the peer.
struct WebFixture {
    WebFixture(int port, const std::function<void(SettingsStore&)>& more = {})
        : settings(dir.path() + "/Kestrova.ini"), context{settings, secrets, config, {}, "1.2.3.4"} {
        CopySet(kestrova::test::RealSetPath().string(), dir.path() + "/set");
        settings.writeString("Dreambox IP Address", "127.0.0.1");
        settings.writeString("Dreambox HTTP Port Number", QString::number(port));
        settings.writeString("Dreambox Username", "root");
        settings.writeString("Dreambox Password", "dreambox");
        settings.writeString("Global Path Data", dir.path() + "/set");
        settings.writeBool("Enable ZAP function", true);
        if (more) more(settings);
        main = std::make_unique<TFormMain>(
            context,
            [this](TFormMain& m) {
                auto p = std::make_unique<ScriptedQtUi>(m);
                ui = p.get();
                return p;
            },
            &MakeEditingLists);
        main->createDialogs();
        main->FormShow();
        main->show();
        main->session().openFolder((dir.path() + "/set").toStdString());
        commands = InstallWebCommands(*main);
    }
    EditingLists& lists() { return static_cast<EditingLists&>(main->lists()); }
    Ui::TFormMain& f() { return main->form(); }
    QLabel* label(const char* name) { return main->findChild<QLabel*>(name); }

    QTemporaryDir dir;
    SettingsStore settings;
    SecretStore secrets{std::make_unique<MemorySecretBackend>()};
    Config config;
    ShellContext context;
    ScriptedQtUi* ui = nullptr;
    std::unique_ptr<TFormMain> main;
    WebCommandsUi* commands = nullptr;
};

bool HasTarget(const WebPeer& peer, const std::string& target) {
    for (const std::string& t : peer.targets())
        if (t.rfind(target, 0) == 0) return true;
    return false;
}

}  // namespace

class TestUiWeb : public QObject {
    Q_OBJECT
  private slots:
    void zapKeyOnServicesZapsWithTheToolbarDisabledMeanwhile();
    void zapNeedsExactlyOneRow();
    void activeServiceLineShowsServiceAndHidesWhenUnreachable();
};

void TestUiWeb::zapKeyOnServicesZapsWithTheToolbarDisabledMeanwhile() {
    WebPeer peer;
    peer.configure(R"({"rules": [{"prefix": "/web/zap", "delay": 0.5, "body": "<e2state>True</e2state>"}]})");
    WebFixture fx(peer.port());
    QVERIFY(fx.commands);
    QVERIFY(fx.main->session().loaded());
    QTableView* serv = fx.f().lvServ;
    QVERIFY(serv->model()->rowCount() > 0);
    serv->setFocus();
    serv->selectRow(0);
    QCOMPARE(fx.lists().services().selectedCount(), size_t(1));
    const ServiceRow& s = fx.lists().services().service(0);
    const std::string ref =
        ServiceReference({s.servType, s.servSID, s.servTSID, s.servNID, s.servUniq, false});

    QTest::keyClick(serv, Qt::Key_Z, Qt::ControlModifier);  // the default zap key
    QVERIFY(fx.commands->zapping());
    QVERIFY(!fx.f().ToolBar1->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!fx.commands->zapping(), 15000);
    QVERIFY(fx.f().ToolBar1->isEnabled());
    QVERIFY2(HasTarget(peer, "/web/zap?sRef=" + ref), ref.c_str());
    QVERIFY(fx.ui->boxes.empty());
}

void TestUiWeb::zapNeedsExactlyOneRow() {
    WebPeer peer;
    WebFixture fx(peer.port(), [](SettingsStore& s) { s.writeBool("Enable ZAP function", false); });
    QTableView* serv = fx.f().lvServ;
    serv->setFocus();
    // Two rows: nothing at all.
    serv->selectAll();
    QVERIFY(!fx.commands->zapServices());
    QVERIFY(fx.ui->boxes.empty());
    // One row with the zap function off: the information box, no request.
    serv->clearSelection();
    serv->selectRow(1);
    QCOMPARE(fx.lists().services().selectedCount(), size_t(1));
    QTest::keyClick(serv, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!fx.commands->zapping());
    QCOMPARE(fx.ui->boxes.size(), size_t(1));
    QVERIFY(fx.ui->boxes[0].text.find("The ZAP function is currently disabled.") != std::string::npos);
    QVERIFY(fx.f().ToolBar1->isEnabled());
    QVERIFY(!HasTarget(peer, "/web/zap"));
}

void TestUiWeb::activeServiceLineShowsServiceAndHidesWhenUnreachable() {
    WebPeer peer;
    peer.configure(R"({"service_name": "Sport &amp; More", "volume": 40})");
    WebFixture fx(peer.port(), [](SettingsStore& s) { s.writeBool("Show Active Service", true); });
    QLabel* info = fx.label("_ZapInfo");
    QVERIFY(info);
    // The first timer's refresh, then the periodic one.
    QTRY_VERIFY_WITH_TIMEOUT(info->isVisible(), 10000);
    QCOMPARE(info->text(), QString(" (Default): Sport & More"));
    QVERIFY(HasTarget(peer, "/web/subservices"));

    // Unreachable: the line is hidden, no box.
    fx.settings.writeString("Dreambox HTTP Port Number", "1");
    fx.config.DBHTTPPort = "1";
    fx.commands->refreshActiveService();
    QTRY_VERIFY_WITH_TIMEOUT(!info->isVisible(), 10000);
    QVERIFY(fx.ui->boxes.empty());
}

KESTROVA_QTEST_MAIN(TestUiWeb)
#include "test_ui_web.moc"
