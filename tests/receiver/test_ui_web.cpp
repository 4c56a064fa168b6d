// The main window's web commands over a real main window and its lists, against the web peer.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <optional>

#include "EditingLists.h"
#include "FtpPeer.h"
#include "ListCommands.h"
#include "ReceiverSettings.h"
#include "TFormOptions.h"
#include "WebCommandsUi.h"
#include "WebPinOptions.h"
#include "WebRequests.h"
#include "WebTelnetPeers.h"
#include "test_ui_support.h"

using namespace kestrova;
using namespace kestrova::ui;
using namespace kestrova::ui::test;
using kestrova::test::WebPeer;

namespace {

// A main window with the editing lists over a copy of the real set, its web connection the peer.
struct WebFixture {
    // The settings are in place before the window is constructed. The `more` callback runs after
    // the defaults, so a test can replace one of them: zapNeedsExactlyOneRow turns "Enable ZAP
    // function" from true to false this way. The port is that of the peer, which must therefore
    // exist before the fixture.
    WebFixture(int port, const std::function<void(SettingsStore&)>& more = {})
        : settings(dir.path() + "/Kestrova.ini"),
          context{settings, secrets, config, QStringList{dir.path() + "/lng"}, "1.2.3.4"} {
        // The window opens this copy inside the temporary folder, so a change made through the
        // lists cannot reach the real set that the other tests start from.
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
                // The window takes ownership of the scripted UI through the returned pointer. The
                // fixture keeps the raw pointer to script answers and count boxes, so `ui` is
                // valid no longer than `main`.
                auto p = std::make_unique<ScriptedQtUi>(m);
                ui = p.get();
                return p;
            },
            &MakeEditingLists);
        main->createDialogs();
        main->FormShow();
        main->show();
        // Opening the folder fills the lists. Tests select rows right after construction, so this
        // has to be finished before the constructor returns.
        main->session().openFolder((dir.path() + "/set").toStdString());
        commands = InstallWebCommands(*main);
    }
    // The cast relies on MakeEditingLists being the factory passed to TFormMain in the
    // constructor. With another factory, the static_cast would compile just the same and be
    // undefined behaviour.
    EditingLists& lists() { return static_cast<EditingLists&>(main->lists()); }
    MainForm& f() {
        // Built on first use, because `main` is still null while the members are initialised and
        // is set only in the constructor body.
        if (!form_) form_.emplace(main.get());
        return *form_;
    }
    std::optional<MainForm> form_;
    QLabel* label(const char* name) { return main->findChild<QLabel*>(name); }

    // Members are built in declaration order and destroyed in reverse. The folder comes before the
    // settings whose file lies in it, and the settings, secrets and config come before the context
    // built from them. The window comes after all of these, so it is gone before any of them is.
    QTemporaryDir dir;
    SettingsStore settings;
    SecretStore secrets{std::make_unique<MemorySecretBackend>()};
    Config config;
    ShellContext context;
    ScriptedQtUi* ui = nullptr;
    std::unique_ptr<TFormMain> main;
    // Not owned by the fixture. The pointer is what InstallWebCommands returned, and the first
    // test checks that it is not null.
    WebCommandsUi* commands = nullptr;
};

// The first TV bouquet holding both a marker and a service entry, shown by a click in the tree.
bool ShowMixedBouquet(WebFixture& fx, size_t& marker, size_t& service) {
    // Clicks through the children of the tree's first root until one fits, and stops there, so on
    // success the matching bouquet is still the one shown and both indexes are rows of its list.
    // On failure the two out parameters stay untouched and the caller's QVERIFY ends the test.
    QTreeView* tv = fx.f().tv;
    QAbstractItemModel* m = tv->model();
    const QModelIndex tvRoot = m->index(0, 0);
    for (int n = 0; n < m->rowCount(tvRoot); ++n) {
        const QModelIndex b = m->index(n, 0, tvRoot);
        // The bouquet has to be scrolled into view first: visualRect gives viewport coordinates,
        // and a click outside the viewport would not select it.
        tv->scrollTo(b);
        QTest::mouseClick(tv->viewport(), Qt::LeftButton, {}, tv->visualRect(b).center());
        const ShownBouquet& shown = fx.lists().shown();
        std::optional<size_t> mk, sv;
        for (size_t i = 0; i < shown.size(); ++i) {
            if (!mk && shown.row(i).isMarker()) mk = i;
            // Below 0x10000000 a namespace has at most seven hex digits, so its short and
            // eight-digit forms differ. For instance 0xC00000 is C00000 in one and 00C00000 in the
            // other. With an eight-digit namespace both forms would be equal, and a test could not
            // tell which one was sent.
            if (!sv && shown.row(i).T == kEntryService && shown.row(i).Uniq > 0 &&
                shown.row(i).Uniq < 0x10000000)
                sv = i;  // a namespace of fewer than eight digits
        }
        if (mk && sv) {
            marker = *mk;
            service = *sv;
            return true;
        }
    }
    return false;
}

bool HasTarget(const WebPeer& peer, const std::string& target) {
    // A match at position 0 is enough, because a session id may follow the reference in the
    // request. Callers give the target up to the part they know.
    for (const std::string& t : peer.targets())
        if (t.rfind(target, 0) == 0) return true;
    return false;
}

}  // namespace

class TestUiWeb : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test runs initTestCase before the other slots, and a skip here leaves them unrun. The
    // fixture cannot be built without the real set it copies.
    void initTestCase() { KESTROVA_QSKIP_WITHOUT_REAL_SET(); }
    void zapKeyOnServicesZapsWithTheToolbarDisabledMeanwhile();
    void zapNeedsExactlyOneRow();
    void activeServiceLineShowsServiceAndHidesWhenUnreachable();
    void zapFromContentsRefusesMarkersAndWritesTheLongNamespace();
    void volumeButtonsStepAndMuteToggles();
    void popupEntriesZapAndALanguageSwitchRetranslatesTheLine();
    void zapOverHttpsAsksOnceToTrustTheCertificate();
    void refusedCertificateFailsTheZapAndIsNotAskedAgain();
    void optionsShowTheWebPinAndClearingItMakesTheNextZapAsk();
    void optionsShowThePinOfTheProfileInTheEditsAndSaveKeepsEachWithItsProfile();
};

void TestUiWeb::zapKeyOnServicesZapsWithTheToolbarDisabledMeanwhile() {
    WebPeer peer;
    // The peer holds the zap reply back for half a second. This keeps the zap running long enough
    // to see the toolbar disabled; an immediate answer could end it before the checks.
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
    // The expected reference is built from the row's own columns. The final false asks for the
    // namespace without leading zeros, the form the services list sends.
    const std::string ref =
        ServiceReference({s.servType, s.servSID, s.servTSID, s.servNID, s.servUniq, false});

    QTest::keyClick(serv, Qt::Key_Z, Qt::ControlModifier);  // the default zap key
    // No event loop runs between the key press and this check, so the zap must have been marked as
    // running before the key handler returned.
    QVERIFY(fx.commands->zapping());
    QVERIFY(!fx.f().ToolBar1->isEnabled());
    // QTRY_VERIFY keeps processing events while it waits, which lets the reply come back to the
    // window. A plain sleep here would block it.
    QTRY_VERIFY_WITH_TIMEOUT(!fx.commands->zapping(), 15000);
    QVERIFY(fx.f().ToolBar1->isEnabled());
    QVERIFY2(HasTarget(peer, "/web/zap?sRef=" + ref), ref.c_str());
    QVERIFY(fx.ui->boxes.empty());
}

// The zap option is off from the start, yet the first half expects no box. The row count must
// therefore be checked before the option, otherwise selecting several rows would already bring up
// the information box.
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
    // The selection is cleared first so that exactly one row is left. The row count check would
    // otherwise end the attempt before the option is looked at.
    serv->selectRow(1);
    QCOMPARE(fx.lists().services().selectedCount(), size_t(1));
    QTest::keyClick(serv, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!fx.commands->zapping());
    QCOMPARE(fx.ui->boxes.size(), size_t(1));
    QVERIFY(fx.ui->boxes[0].text.find("The ZAP function is currently disabled.") != std::string::npos);
    QVERIFY(fx.f().ToolBar1->isEnabled());
    // Holds for the whole test: neither the attempt with several rows nor the one with the option
    // off may have sent a zap.
    QVERIFY(!HasTarget(peer, "/web/zap"));
}

void TestUiWeb::activeServiceLineShowsServiceAndHidesWhenUnreachable() {
    WebPeer peer;
    // The name is sent with an escaped ampersand and expected below as a plain one, so the label
    // shows the decoded reply and not its raw text.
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
    // The port is changed in the stored settings and in the loaded config alike, so the two agree
    // whichever of them the next request takes it from.
    fx.config.DBHTTPPort = "1";
    // Called directly so that the test need not wait for the next periodic tick.
    fx.commands->refreshActiveService();
    QTRY_VERIFY_WITH_TIMEOUT(!info->isVisible(), 10000);
    // A refresh runs unasked in the background, so its failure must stay silent. A zap, which the
    // user starts, does report its failure with a box.
    QVERIFY(fx.ui->boxes.empty());
}

// Uses one bouquet for both halves: the marker is refused before any request starts, then the
// service of the same list is zapped. The box counts add up over the test, so the count of one at
// the end means the successful zap added none.
void TestUiWeb::zapFromContentsRefusesMarkersAndWritesTheLongNamespace() {
    WebPeer peer;
    WebFixture fx(peer.port());
    size_t marker = 0, service = 0;
    QVERIFY(ShowMixedBouquet(fx, marker, service));
    QTableView* det = fx.f().lvDet;
    det->setFocus();
    det->clearSelection();
    det->selectRow(static_cast<int>(marker));
    QTest::keyClick(det, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(fx.ui->boxes.size(), size_t(1));
    QCOMPARE(fx.ui->boxes[0].text, std::string("You can not ZAP to a marker."));
    QVERIFY(!fx.commands->zapping());

    det->clearSelection();
    det->selectRow(static_cast<int>(service));
    // `shown()` is read after the bouquet was clicked, so the index found by ShowMixedBouquet
    // still belongs to this list.
    const DetRow& r = fx.lists().shown().row(service);
    const std::string ref = ServiceReference({r.ServType, r.SID, r.TSID, r.NID, r.Uniq, true});
    QStringList fields = QString::fromStdString(ref).split(':');
    // Field 6, counted from zero, is the namespace. In 1:0:19:283D:3FB:1:00C00000:0:0:0: the
    // fields before it are 1, 0, the type 19, SID 283D, TSID 3FB and NID 1. This checks that the
    // expected value itself has the long form before it is compared with the request.
    QCOMPARE(fields.value(6).size(), 8);  // the contents list writes all eight namespace digits
    QTest::keyClick(det, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(fx.commands->zapping());
    QTRY_VERIFY_WITH_TIMEOUT(!fx.commands->zapping(), 15000);
    QVERIFY2(HasTarget(peer, "/web/zap?sRef=" + ref), ref.c_str());
    QVERIFY(fx.f().ToolBar1->isEnabled());
    QCOMPARE(fx.ui->boxes.size(), size_t(1));
}

void TestUiWeb::volumeButtonsStepAndMuteToggles() {
    WebPeer peer;
    // The start volume of 98 is close enough to the end for the step of 5 to overshoot: 98 + 5
    // gives 103, which is held at 100. The request must carry the limited value, hence set100.
    peer.configure(R"({"volume": 98, "muted": false})");
    WebFixture fx(peer.port(), [](SettingsStore& s) { s.writeBool("Show Active Service", true); });
    auto* up = fx.main->findChild<QToolButton*>("VolumeUp");
    auto* muteOn = fx.main->findChild<QToolButton*>("MuteOn");
    auto* muteOff = fx.main->findChild<QToolButton*>("MuteOff");
    auto* gauge = fx.main->findChild<QProgressBar*>("Volume");
    QVERIFY(up && muteOn && muteOff && gauge);
    // The buttons appear once the first refresh has brought the receiver's state, so the gauge is
    // not read before that.
    QTRY_VERIFY_WITH_TIMEOUT(up->isVisible() && muteOn->isVisible(), 10000);
    QCOMPARE(gauge->value(), 98);
    QVERIFY(!muteOff->isVisible());

    up->click();
    QTRY_COMPARE_WITH_TIMEOUT(gauge->value(), 100, 10000);
    QVERIFY(HasTarget(peer, "/web/vol?set=set100"));

    muteOn->click();
    // One of the two mute buttons is visible at a time and shows the state. The change is awaited
    // because it follows the receiver's reply to the toggle, not the click itself.
    QTRY_VERIFY_WITH_TIMEOUT(muteOff->isVisible(), 10000);
    QVERIFY(!muteOn->isVisible());
    QVERIFY(HasTarget(peer, "/web/vol?set=mute"));
    QVERIFY(fx.ui->boxes.empty());
}

// Runs the two popup entries and a language switch on one fixture, so the later parts build on the
// earlier ones. By the end the peer has recorded both zaps and a growing number of refreshes.
void TestUiWeb::popupEntriesZapAndALanguageSwitchRetranslatesTheLine() {
    WebPeer peer;
    peer.configure(R"({"service_name": "Sport"})");
    WebFixture fx(peer.port(), [](SettingsStore& s) { s.writeBool("Show Active Service", true); });
    QLabel* caption = fx.label("ZapInfo");
    QVERIFY(caption);
    QTRY_VERIFY_WITH_TIMEOUT(caption->isVisible(), 10000);
    QCOMPARE(caption->text(), QString("Currently active service on"));

    // The services list's popup entry.
    QTableView* serv = fx.f().lvServ;
    serv->setFocus();
    serv->selectRow(2);
    // The selected index is taken from the list's own selection and not assumed to equal the row
    // number passed to the view.
    const ServiceRow& s = fx.lists().services().service(fx.lists().services().selection().front());
    const std::string ref =
        ServiceReference({s.servType, s.servSID, s.servTSID, s.servNID, s.servUniq, false});
    // The popup is fetched after the row is selected, as its entries are expected to be enabled
    // for that selection. Fetching it earlier would test the state for another one.
    QAction* servZap = fx.lists().preparedServicesPopup().action("ServZAPtoservice1");
    QVERIFY(servZap->isEnabled());
    servZap->trigger();
    QVERIFY(fx.commands->zapping());
    QTRY_VERIFY_WITH_TIMEOUT(!fx.commands->zapping(), 15000);
    QVERIFY2(HasTarget(peer, "/web/zap?sRef=" + ref), ref.c_str());

    // The contents list's popup entry.
    size_t marker = 0, service = 0;
    QVERIFY(ShowMixedBouquet(fx, marker, service));
    QTableView* det = fx.f().lvDet;
    det->setFocus();
    det->clearSelection();
    det->selectRow(static_cast<int>(service));
    const DetRow& r = fx.lists().shown().row(service);
    // The same call as for the services list but with true, so the namespace has eight digits.
    // ShowMixedBouquet picks a short namespace, which makes the two forms differ.
    const std::string detRef = ServiceReference({r.ServType, r.SID, r.TSID, r.NID, r.Uniq, true});
    QAction* detZap = fx.lists().preparedContentsPopup().action("DetZaptoservice");
    QVERIFY(detZap->isEnabled());
    detZap->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!fx.commands->zapping(), 15000);
    QVERIFY2(HasTarget(peer, "/web/zap?sRef=" + detRef), detRef.c_str());
    QVERIFY(fx.ui->boxes.empty());

    // A language switch: the line's caption in the new language, and a refresh.
    QDir().mkpath(fx.dir.path() + "/lng");
    QFile lng(fx.dir.path() + "/lng/Deutsch.lng");
    QVERIFY(lng.open(QIODevice::WriteOnly));
    // The version in the first line equals the one given to the context, and the file's base name
    // is the language name passed to fmLanguageClick. One text is translated, which is enough for
    // the caption.
    lng.write("V1.2.3.4\r\nmFormMain.message.Currently active service on=Aktiver Dienst auf\r\n");
    lng.close();
    auto refreshes = [&] {
        size_t n = 0;
        for (const std::string& t : peer.targets())
            if (t.rfind("/web/subservices", 0) == 0) ++n;
        return n;
    };
    // Timer refreshes have been counted since the window opened, so the test compares with a
    // number taken right before the switch instead of with a fixed one.
    const size_t before = refreshes();
    fx.main->fmLanguageClick("Deutsch");
    QCOMPARE(fx.main->Language(), std::string("Deutsch"));
    // The caption is compared without waiting: the switch must have replaced the text by the time
    // fmLanguageClick returns. The refresh after it goes over the network and is awaited.
    QCOMPARE(caption->text(), QString("Aktiver Dienst auf"));
    QTRY_VERIFY_WITH_TIMEOUT(refreshes() > before, 10000);
    fx.main->fmLanguageClick("English");
    QCOMPARE(caption->text(), QString("Currently active service on"));
}

namespace {

kestrova::test::WebPeerOptions TlsOptions(const kestrova::test::TestCertificate& cert) {
    kestrova::test::WebPeerOptions o;
    o.tlsCert = cert.cert;
    o.tlsKey = cert.key;
    return o;
}

// True means that a zap was started and came to an end within 15 seconds, not that it succeeded: a
// refused certificate also gives true. Callers look at the boxes, the log and the peer's requests
// for the outcome. False means that it was not started or did not end in time.
bool Zap(WebFixture& fx, int row) {
    QTableView* serv = fx.f().lvServ;
    serv->setFocus();
    serv->selectRow(row);
    if (!fx.commands->zapServices()) return false;
    return QTest::qWaitFor([&] { return !fx.commands->zapping(); }, 15000);
}

// Compares the start of each row's text, so a caller can leave out whatever follows the part it
// knows.
bool Logged(WebFixture& fx, const std::string& start) {
    for (const LogRow& r : fx.main->runLog().rows())
        if (r.Text.rfind(start, 0) == 0) return true;
    return false;
}

}  // namespace

// An unknown certificate: one question for the zap and its refresh, the web pin stored on consent
// and the zap done; later the receiver presents another certificate: asked again, as a changed one.
void TestUiWeb::zapOverHttpsAsksOnceToTrustTheCertificate() {
    kestrova::test::TempDir certDir, otherDir;
    const auto cert = kestrova::test::MakeSelfSignedCertificate(certDir.path());
    WebPeer peer(TlsOptions(cert));
    WebFixture fx(peer.port(), [](SettingsStore& s) {
        s.writeBool("SSL", true);
        s.writeBool("Show Active Service", true);
    });
    // The script holds one answer for the single question expected. The count of questions,
    // checked after the zap, shows that no further one was put.
    fx.ui->answers = {Answer::Yes};
    QVERIFY(Zap(fx, 0));
    QCOMPARE(fx.ui->questions.size(), size_t(1));
    QVERIFY(fx.ui->questions[0].text.find("The TLS certificate of the Dreambox is not trusted.") !=
            std::string::npos);
    // The question has to show the fingerprint in the same formatted form as the options dialog,
    // so that the user can compare the two. The stored pin is the unformatted value, as the
    // comparison below shows.
    QVERIFY(fx.ui->questions[0].text.find(FormatFingerprint(cert.sha256)) != std::string::npos);
    QVERIFY(fx.ui->boxes.empty());
    QVERIFY(HasTarget(peer, "/web/zap?sRef="));
    QCOMPARE(PinnedWebFingerprint(fx.settings, fx.config), cert.sha256);
    // The web pin and the FTP pin are separate values. Trusting the web interface's certificate
    // must not make the FTP connection trust it too.
    QVERIFY(PinnedFingerprint(fx.settings, fx.config).empty());
    // The refresh that follows takes the pin as well.
    fx.commands->refreshActiveService();
    QTRY_VERIFY_WITH_TIMEOUT(fx.label("_ZapInfo")->isVisible(), 10000);
    QCOMPARE(fx.ui->questions.size(), size_t(1));

    const auto other = kestrova::test::MakeSelfSignedCertificate(otherDir.path());
    WebPeer changed(TlsOptions(other));
    // The window keeps its profile and moves to a second peer with its own certificate. The pin
    // stored for the profile no longer matches, which is what brings up the wording for a changed
    // certificate below.
    fx.settings.writeString("Dreambox HTTP Port Number", QString::number(changed.port()));
    fx.config.DBHTTPPort = QString::number(changed.port());
    fx.ui->answers = {Answer::Yes};
    QVERIFY(Zap(fx, 1));
    QCOMPARE(fx.ui->questions.size(), size_t(2));
    QVERIFY(fx.ui->questions[1].text.find("now presents a different TLS certificate") != std::string::npos);
    QVERIFY(HasTarget(changed, "/web/zap?sRef="));
    // Consent replaces the old pin, it does not add a second one: the single value read back is
    // now that of the new certificate.
    QCOMPARE(PinnedWebFingerprint(fx.settings, fx.config), other.sha256);
    QVERIFY(fx.ui->boxes.empty());
}

// A refusal: the zap fails with its box and the log says the certificate is refused, once; the next
// zap fails without a second question, and nothing reached the receiver.
void TestUiWeb::refusedCertificateFailsTheZapAndIsNotAskedAgain() {
    kestrova::test::TempDir certDir;
    const auto cert = kestrova::test::MakeSelfSignedCertificate(certDir.path());
    WebPeer peer(TlsOptions(cert));
    WebFixture fx(peer.port(), [](SettingsStore& s) { s.writeBool("SSL", true); });
    fx.ui->answers = {Answer::No};
    // True although the zap fails, because Zap reports just that it ran to its end.
    QVERIFY(Zap(fx, 0));
    QCOMPARE(fx.ui->questions.size(), size_t(1));
    QCOMPARE(fx.ui->boxes.size(), size_t(1));
    QCOMPARE(fx.ui->boxes[0].text, std::string("ZAP command failed. See log for more information."));
    const std::string refused = "The certificate of the Dreambox web interface on 127.0.0.1 is not trusted.";
    // Awaited, since the log line need not be there yet when the zap ends.
    QTRY_VERIFY(Logged(fx, refused));
    QVERIFY(PinnedWebFingerprint(fx.settings, fx.config).empty());

    // The second zap shows its own failure box, which makes two, while the question count stays at
    // one. No answer is scripted for a second question.
    QVERIFY(Zap(fx, 1));
    QCOMPARE(fx.ui->questions.size(), size_t(1));
    QCOMPARE(fx.ui->boxes.size(), size_t(2));
    size_t told = 0;
    for (const LogRow& r : fx.main->runLog().rows())
        if (r.Text.rfind(refused, 0) == 0) ++told;
    // Two zaps failed for the same reason, but the reason is logged once. A line for every attempt
    // would fill the log, as the refresh timer can run into the same refusal.
    QCOMPARE(told, size_t(1));
    // The connection ends at the TLS handshake, so no HTTP request, and with it no user name or
    // password, was sent to the peer.
    QVERIFY(peer.requests().empty());
}

// The options dialog shows the profile's web pin, read-only; "Clear trust" takes effect with Save
// (Cancel keeps the pin), and the next zap asks again.
void TestUiWeb::optionsShowTheWebPinAndClearingItMakesTheNextZapAsk() {
    kestrova::test::TempDir certDir;
    const auto cert = kestrova::test::MakeSelfSignedCertificate(certDir.path());
    WebPeer peer(TlsOptions(cert));
    WebFixture fx(peer.port(), [](SettingsStore& s) { s.writeBool("SSL", true); });
    // Installed before the widgets are looked up by name below. The fixture does not do this
    // itself, so a test of the web pin fields has to.
    QVERIFY(InstallWebPinOptions(*fx.main));
    fx.ui->answers = {Answer::Yes};
    QVERIFY(Zap(fx, 0));
    QCOMPARE(fx.ui->questions.size(), size_t(1));

    TFormOptions* options = fx.main->formOptions();
    auto* pin = options->findChild<QLineEdit*>("eWebFingerprint");
    auto* clear = options->findChild<QPushButton*>("bClearWebFingerprint");
    auto* label = options->findChild<QLabel*>("lWebFingerprint");
    QVERIFY(pin && clear && label);
    options->show();
    QCOMPARE(pin->text().toStdString(), FormatFingerprint(cert.sha256));
    QVERIFY(pin->isReadOnly());
    QVERIFY(pin->isVisible());
    QCOMPARE(label->text(), QString("Web interface certificate:"));
    QVERIFY(clear->isEnabled());

    // Cleared, then cancelled: the pin stays.
    clear->click();
    QVERIFY(pin->text().isEmpty());
    options->reject();
    QCOMPARE(PinnedWebFingerprint(fx.settings, fx.config), cert.sha256);

    options->show();
    QCOMPARE(pin->text().toStdString(), FormatFingerprint(cert.sha256));
    clear->click();
    QVERIFY(options->bSaveClick());
    QVERIFY(PinnedWebFingerprint(fx.settings, fx.config).empty());
    options->show();
    QVERIFY(pin->text().isEmpty());
    // With no pin left there is nothing to clear, so the button is disabled when the dialog opens
    // again.
    QVERIFY(!clear->isEnabled());
    options->reject();

    fx.ui->answers = {Answer::Yes};
    QVERIFY(Zap(fx, 1));
    QCOMPARE(fx.ui->questions.size(), size_t(2));
    // The wording is that for an unknown certificate, not for a changed one. Clearing removed the
    // pin, so there is no earlier value to compare with, although the certificate is the same as
    // before.
    QVERIFY(fx.ui->questions[1].text.find("The TLS certificate of the Dreambox is not trusted.") !=
            std::string::npos);
    QCOMPARE(PinnedWebFingerprint(fx.settings, fx.config), cert.sha256);
}

// Three profiles with a web pin each (B's trusted in the window, with an FTP pin too): the dialog
// shows the pin of the row picked; a drag, a delete and Save leave every pin with its profile;
// clearing one and Save drops only that one; a switch takes the profile's pin along.
void TestUiWeb::optionsShowThePinOfTheProfileInTheEditsAndSaveKeepsEachWithItsProfile() {
    // Each pin is one letter repeated 64 times, the length of a SHA-256 value in hex. A pin that
    // lands at the wrong profile is then recognised at once.
    const std::string pinA(64, 'a'), pinB(64, 'b'), pinC(64, 'c'), ftpB(64, 'f');
    WebFixture fx(80, [&](SettingsStore& s) {
        const QStringList names{"A", "B", "C"};
        for (int i = 0; i < 3; ++i) {
            // Profile values are stored by position: the prefix ends in a space and the index
            // selects the row. A pin stored this way has to move whenever its profile changes its
            // position.
            const auto name = [i](const char* prefix) { return ProfileValueName(prefix, i); };
            s.writeString(name("Profiles Name "), names[i]);
            s.writeString(name("Profiles IP Address "), "127.0.0.1");
            s.writeString(name("Profiles HTTP Port "), "80");
            s.writeString(name("Profiles FTP Port "), "21");
            s.writeString(name("Profiles Username "), "root");
            s.writeString(name("Profiles Password "), "dreambox");
            s.writeString(name("Profiles Path Services "), "/etc/enigma2/");
            s.writeString(name("Profiles Path Userbouquets "), "/etc/enigma2/");
            s.writeString(name("Profiles Path Satellites "), "/etc/tuxbox/");
            s.writeString(name("Profiles Remote Path Picons "), "/media/usb/picons/");
        }
        s.writeString(ProfileWebFingerprintName(0), QString::fromStdString(pinA));
        s.writeString(ProfileWebFingerprintName(2), QString::fromStdString(pinC));
        s.writeInteger("Profiles", 3);
        // Without an index this is the name of the current profile, here B, while "Profiles Name "
        // with an index names a row. B's own pin is left out here and stored below, once the
        // window is running.
        s.writeString("Profiles Name", "B");
    });
    // Trusted while the window runs, as the trust questions store them.
    StorePinnedWebFingerprint(fx.settings, fx.main->config(), pinB);
    StorePinnedFingerprint(fx.settings, fx.main->config(), ftpB);
    // The default "(none)" tells a value that is absent from one that is stored as empty, so the
    // checks below can prove that a pin was removed.
    const auto stored = [&fx](const QString& name) { return fx.settings.readString(name, "(none)", false); };

    QVERIFY(InstallWebPinOptions(*fx.main));
    TFormOptions* options = fx.main->formOptions();
    auto* pin = options->findChild<QLineEdit*>("eWebFingerprint");
    auto* clear = options->findChild<QPushButton*>("bClearWebFingerprint");
    auto* rows = options->findChild<QListWidget*>("lvProfiles");
    QVERIFY(pin && clear && rows);
    const auto shows = [pin](const std::string& sha256) {
        // No pin means an empty field, so the empty case is handled apart and not passed to
        // FormatFingerprint.
        return pin->text().toStdString() == (sha256.empty() ? "" : FormatFingerprint(sha256));
    };
    options->show();
    QVERIFY(shows(pinB));
    rows->setCurrentRow(0);
    QVERIFY(shows(pinA));
    // C's trust cleared, then cancelled: nothing changes.
    rows->setCurrentRow(2);
    QVERIFY(shows(pinC));
    clear->click();
    QVERIFY(shows(""));
    options->reject();
    QCOMPARE(stored(ProfileWebFingerprintName(2)).toStdString(), pinC);

    // C dragged to the top, A deleted, B saved as the current profile.
    options->show();
    QVERIFY(shows(pinB));
    rows->setCurrentRow(2);
    // The drop handler is called directly in place of a mouse drag. It moves the selected row 2 to
    // row 0, so A, B, C becomes C, A, B. The selection goes along with C, as the next check shows.
    options->lvProfilesDragDrop(0);
    QVERIFY(shows(pinC));
    rows->setCurrentRow(1);
    QVERIFY(shows(pinA));
    // Removing A from C, A, B leaves C, B and selects B in its place. Saving then makes the
    // selected profile the current one.
    options->bDeleteProfileClick();
    QCOMPARE(rows->count(), 2);
    QCOMPARE(rows->currentItem()->text(), QString("B"));
    QVERIFY(shows(pinB));
    QVERIFY(options->bSaveClick());
    QCOMPARE(stored(ProfileValueName("Profiles Name ", 0)), QString("C"));
    // C moved from position 2 to 0 and its pin went with it; B stands at position 1 before and
    // after. Position 2 no longer exists, and its pin must be removed: a profile added there later
    // would otherwise inherit C's trust.
    QCOMPARE(stored(ProfileWebFingerprintName(0)).toStdString(), pinC);
    QCOMPARE(stored(ProfileWebFingerprintName(1)).toStdString(), pinB);
    QCOMPARE(stored(ProfileWebFingerprintName(2)), QString("(none)"));
    QCOMPARE(stored(kCurrentWebFingerprintName).toStdString(), pinB);
    // The FTP pin follows the same rules, both under the profile's position and as the current
    // one, even though the dialog fields tested here deal with the web pin.
    QCOMPARE(stored(ProfileFingerprintName(1)).toStdString(), ftpB);
    QCOMPARE(stored(kCurrentFingerprintName).toStdString(), ftpB);

    // C's trust cleared and saved: C becomes current without a pin; B keeps its own.
    options->show();
    rows->setCurrentRow(0);
    clear->click();
    QVERIFY(options->bSaveClick());
    QCOMPARE(fx.main->config().ProfilesName, QString("C"));
    QCOMPARE(stored(ProfileWebFingerprintName(0)), QString("(none)"));
    // C is now the current profile, so clearing has to remove the pin in two places: under its
    // position and under the current name. With one left behind, the next connection would still
    // trust the certificate.
    QCOMPARE(stored(kCurrentWebFingerprintName), QString("(none)"));
    QVERIFY(PinnedWebFingerprint(fx.settings, fx.main->config()).empty());
    QCOMPARE(stored(ProfileWebFingerprintName(1)).toStdString(), pinB);

    QVERIFY(ApplyProfile(fx.settings, fx.secrets, fx.main->config(), "B"));
    QCOMPARE(PinnedWebFingerprint(fx.settings, fx.main->config()), pinB);
    QCOMPARE(stored(kCurrentWebFingerprintName).toStdString(), pinB);
    // The last step to the connection: the settings built for a request carry the pin of the
    // profile just applied, not an empty one left over from C.
    QCOMPARE(WebSettingsFromConfig(fx.main->config(), fx.settings).trust.pinnedSha256, pinB);
}

KESTROVA_QTEST_MAIN(TestUiWeb)
#include "test_ui_web.moc"
