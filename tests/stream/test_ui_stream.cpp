// The main window's live stream on the offscreen platform (the video as frames), with real libvlc,
// against the web interface and stream stand-ins: the list commands and their conditions, the
// panel's layout and resize, the title, the popup menu's deinterlace and audio-track items,
// snapshots, full screen and close; libvlc switched off or missing.
#include <QAction>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <optional>

#include "EditingLists.h"
#include "ListCommands.h"
#include "PanelGeometry.h"
#include "StreamCommandsUi.h"
#include "StreamPanel.h"
#include "StreamPeer.h"
#include "TFormOptions.h"
#include "TFullScreenForm.h"
#include "WebTelnetPeers.h"
#include "test_ui_support.h"

using namespace kestrova;
using namespace kestrova::ui;
using namespace kestrova::ui::test;
using kestrova::test::StreamPeer;
using kestrova::test::WebPeer;

namespace {

// Generous: libvlc buffers five seconds, and the machine may be busy.
constexpr int kWaitMs = 90000;

struct StreamFixture {
    StreamFixture(int webPort, int streamPort, const std::function<void(SettingsStore&)>& more = {})
        : settings(dir.path() + "/Kestrova.ini"), context{settings, secrets, config, {}, "1.2.3.4"} {
        CopySet(kestrova::test::RealSetPath().string(), dir.path() + "/set");
        settings.writeString("Dreambox IP Address", "127.0.0.1");
        settings.writeString("Dreambox HTTP Port Number", QString::number(webPort));
        settings.writeString("Dreambox Username", "root");
        settings.writeString("Dreambox Password", "dreambox");
        settings.writeString("Global Path Data", dir.path() + "/set");
        settings.writeBool("EnableVLC", true);
        settings.writeString(kSnapshotFolderValue, dir.path() + "/shots");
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
        main->resize(1100, 700);
        main->show();
        main->session().openFolder((dir.path() + "/set").toStdString());
        commands = InstallStreamCommands(*main);
        commands->setStreamPort(streamPort);
    }
    EditingLists& lists() { return static_cast<EditingLists&>(main->lists()); }
    MainForm& f() {
        if (!form_) form_.emplace(main.get());
        return *form_;
    }
    std::optional<MainForm> form_;
    StreamPanel* panel() { return commands->panel(); }
    // Streams service row `row` of the services list by its key.
    void streamService(int row) {
        QTableView* serv = f().lvServ;
        serv->setFocus();
        serv->clearSelection();
        serv->selectRow(row);
        QTest::keyClick(serv, Qt::Key_S, Qt::ControlModifier);
    }
    bool playing() {
        StreamController* c = commands->controller();
        return c && !c->startPending() && panel()->isVisible() && !panel()->video()->picture().isNull() &&
               commands->player() && commands->player()->timeMs() > 1000;
    }

    QTemporaryDir dir;
    SettingsStore settings;
    SecretStore secrets{std::make_unique<MemorySecretBackend>()};
    Config config;
    ShellContext context;
    ScriptedQtUi* ui = nullptr;
    std::unique_ptr<TFormMain> main;
    StreamCommandsUi* commands = nullptr;
};

// The first row of the services list with a name.
int NamedRow(StreamFixture& fx) {
    const ServiceView& v = fx.lists().services();
    for (size_t i = 0; i < v.rowCount(); ++i)
        if (!v.cellText(i, ServCol::Service).empty()) return static_cast<int>(i);
    return 0;
}

QAction* Child(QMenu* menu, const char* name) {
    return menu->findChild<QAction*>(name);
}

}  // namespace

class TestUiStream : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { KESTROVA_QSKIP_WITHOUT_REAL_SET(); }
    void streamsIntoThePanelWithTitleTracksAndSnapshots();
    void fullScreenMovesTheVideoAndAnyKeyEndsIt();
    void contentsListStreamsServicesOnly();
    void withoutLibvlcNothingStreams();
    void aStreamThatDoesNotPlayIsReported();
};

void TestUiStream::streamsIntoThePanelWithTitleTracksAndSnapshots() {
    WebPeer web;
    web.configure(R"({"title": "Tor &amp; Spiel"})");
    StreamPeer stream;
    StreamFixture fx(web.port(), stream.port());
    QVERIFY(fx.commands);
    QVERIFY2(fx.commands->vlcEnabled(), "libvlc was not loaded");
    QCOMPARE(fx.main->playerVersion(), fx.commands->vlcVersion());
    QVERIFY(!fx.panel()->isVisible());
    // The options dialog names the version.
    TFormOptions* options = fx.main->formOptions();
    options->show();
    QLabel* version = options->findChild<QLabel*>("_lVLCversion");
    QVERIFY(version);
    QCOMPARE(version->text(), "VLC " + QString::fromStdString(fx.commands->vlcVersion()));
    options->hide();

    // The popup item shows for one row, once libvlc is usable.
    const int row = NamedRow(fx);
    fx.f().lvServ->selectRow(row);
    ServicesCommands& menu = fx.lists().preparedServicesPopup();
    QVERIFY(menu.action("StreamService_Serv")->isVisible());
    QVERIFY(menu.action("StreamService_Serv")->isEnabled());

    // Two rows: nothing.
    fx.f().lvServ->setFocus();
    fx.f().lvServ->selectAll();
    QTest::keyClick(fx.f().lvServ, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!fx.commands->controller()->startPending());
    QVERIFY(!fx.panel()->isVisible());

    fx.streamService(row);
    QVERIFY(fx.commands->controller()->startPending());
    QTRY_VERIFY_WITH_TIMEOUT(fx.playing(), kWaitMs);
    const std::string name = fx.lists().services().cellText(static_cast<size_t>(row), ServCol::Service);
    QCOMPARE(fx.panel()->serviceLabel()->text(), QString::fromStdString(name));
    QVERIFY(fx.ui->boxes.empty());

    // The layout: the video 7 pixels narrower than the pane, 16:9, the panel 36 higher.
    const int pane = fx.commands->splitter()->width();
    VideoWidget* video = fx.panel()->video();
    QCOMPARE(video->geometry(), QRect(2, 34, pane - 7, RoundHalfEven(9LL * (pane - 7), 16)));
    QCOMPARE(fx.panel()->height(), video->height() + 36);
    QCOMPARE(fx.panel()->closeButton()->x(), fx.panel()->width() - 21);
    // The stream was asked for with its login, under the service's reference.
    const std::string ref = fx.commands->controller()->streamReference();
    QVERIFY(!stream.requests().empty());
    QCOMPARE(stream.requests()[0].path, "/" + ref);
    QCOMPARE(stream.requests()[0].credentials, std::string("root:dreambox"));

    // The splitter made lower: the video follows the height, proportions kept.
    QSplitter* sp = fx.commands->splitter();
    sp->setSizes({150, sp->height() - 150 - sp->handleWidth()});
    QTRY_COMPARE(video->height(), fx.panel()->height() - 36);
    QCOMPARE(video->width(), RoundHalfEven(16LL * video->height(), 9));

    // The title follows the name, after the timer's first tick.
    QLabel* event = fx.panel()->eventLabel();
    QTRY_COMPARE_WITH_TIMEOUT(event->text(), QString(" - Tor & Spiel"), 20000);
    QCOMPARE(event->x(), fx.panel()->serviceLabel()->x() + fx.panel()->serviceLabel()->width());

    // The popup: "Blend" carries the mark (nothing stored), both audio tracks, the first checked.
    fx.commands->preparePopup();
    QMenu* deinterlace = fx.commands->deinterlaceMenu();
    QVERIFY(Child(deinterlace, "Blend1")->isChecked());
    QVERIFY(!Child(deinterlace, "None1")->isChecked());
    QTRY_VERIFY_WITH_TIMEOUT(
        (fx.commands->preparePopup(), fx.commands->audioTrackMenu()->actions().size() == 2), kWaitMs);
    QList<QAction*> tracks = fx.commands->audioTrackMenu()->actions();
    QCOMPARE(tracks[0]->text(), QString("English"));
    QCOMPARE(tracks[1]->text(), QString("German"));
    QVERIFY(tracks[0]->isChecked());
    tracks[1]->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(
        (fx.commands->preparePopup(), fx.commands->audioTrackMenu()->actions().size() == 2 &&
                                          fx.commands->audioTrackMenu()->actions()[1]->isChecked()),
        kWaitMs);

    // A deinterlace item is written at once and carries the only mark.
    Child(deinterlace, "Phosphor1")->trigger();
    QCOMPARE(fx.settings.readString("DeinterlaceMode", "?", false), QString("phosphor"));
    QVERIFY(Child(deinterlace, "Phosphor1")->isChecked());
    QVERIFY(!Child(deinterlace, "Blend1")->isChecked());
    Child(deinterlace, "None1")->trigger();
    QCOMPARE(fx.settings.readString("DeinterlaceMode", "?", false), QString(""));

    // Snapshots: PNG by default, JPEG with "SnapshotFormat" 1, into the configured folder. The
    // player may miss a picture on a busy machine; a miss is reported, so ask until one arrives.
    auto takeSnapshot = [&fx](int format) {
        fx.config.VLCSnapshotFormat = format;
        const QString before = fx.commands->lastSnapshot();
        for (int attempt = 0; attempt < 5 && fx.commands->lastSnapshot() == before; ++attempt) {
            Child(fx.commands->streamMenu(), "Snapshot1")->trigger();
            if (!QTest::qWaitFor([&fx] { return !fx.commands->snapshotPending(); }, kWaitMs)) return false;
        }
        return fx.commands->lastSnapshot() != before;
    };
    QVERIFY(takeSnapshot(0));
    QString shot = fx.commands->lastSnapshot();
    QCOMPARE(QFileInfo(shot).absolutePath(), QDir(fx.dir.path() + "/shots").absolutePath());
    QVERIFY(shot.endsWith(".png"));
    QCOMPARE(QImageReader(shot).format(), QByteArray("png"));
    QVERIFY(!shot.contains(':'));
    QVERIFY(takeSnapshot(1));
    shot = fx.commands->lastSnapshot();
    QVERIFY(shot.endsWith(".jpg"));
    QCOMPARE(QImageReader(shot).format(), QByteArray("jpeg"));
    QCOMPARE(QImageReader(shot).size(), QSize(320, 180));
    // Nothing of the player's own pictures is left behind.
    for (const QString& n : QDir(fx.dir.path() + "/shots").entryList(QDir::Files | QDir::Hidden))
        QVERIFY2(!n.startsWith('.'), qPrintable(n));

    // Close: panel hidden, timer off; the reference stays.
    fx.panel()->closeButton()->click();
    QVERIFY(!fx.panel()->isVisible());
    QVERIFY(!fx.commands->controller()->state().timerOn);
    QCOMPARE(fx.commands->controller()->streamReference(), ref);
    // No box but those of pictures a busy machine missed.
    for (const ScriptedQtUi::Box& b : fx.ui->boxes)
        QVERIFY2(b.text.rfind("The snapshot could not be saved to ", 0) == 0, b.text.c_str());
}

void TestUiStream::fullScreenMovesTheVideoAndAnyKeyEndsIt() {
    WebPeer web;
    StreamPeer stream;
    StreamFixture fx(web.port(), stream.port());
    QVERIFY(fx.commands->vlcEnabled());
    fx.streamService(NamedRow(fx));
    QTRY_VERIFY_WITH_TIMEOUT(fx.playing(), kWaitMs);
    VideoWidget* video = fx.panel()->video();
    const QRect inPanel = video->geometry();

    // A double click on the video opens the full-screen window with the video in it.
    QTest::mouseDClick(video, Qt::LeftButton);
    QTRY_VERIFY(fx.commands->fullScreenForm());
    TFullScreenForm* full = fx.commands->fullScreenForm();
    QVERIFY(full->isVisible());
    QCOMPARE(video->parentWidget(), full);
    QCOMPARE(video->size(), full->size());
    QVERIFY(fx.commands->fullscreenAction()->isChecked());
    // The wheel steps the volume (a player without sound output leaves it).
    QWheelEvent wheel(QPointF(5, 5), full->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(full, &wheel);

    // Any key closes it; the video goes back where it was.
    QPointer<TFullScreenForm> gone(full);
    QTest::keyClick(full, Qt::Key_A);
    QTRY_VERIFY(!gone);
    QCOMPARE(video->parentWidget(), fx.panel());
    QCOMPARE(video->geometry(), inPanel);
    QVERIFY(!fx.commands->fullscreenAction()->isChecked());

    // The menu item opens it too; a second click closes it.
    fx.commands->fullscreenAction()->trigger();
    QTRY_VERIFY(fx.commands->fullScreenForm());
    gone = fx.commands->fullScreenForm();
    fx.commands->fullscreenAction()->trigger();
    QTRY_VERIFY(!gone);
    QCOMPARE(video->parentWidget(), fx.panel());

    // Not playing: the item only clears its mark.
    fx.commands->closeStream();
    fx.commands->fullscreenAction()->trigger();
    QVERIFY(!fx.commands->fullScreenForm());
    QVERIFY(!fx.commands->fullscreenAction()->isChecked());
}

void TestUiStream::contentsListStreamsServicesOnly() {
    WebPeer web;
    StreamPeer stream;
    StreamFixture fx(web.port(), stream.port(),
                     [](SettingsStore& s) { s.writeString("DeinterlaceMode", "ivtc"); });
    QVERIFY(fx.commands->vlcEnabled());
    // A bouquet with a marker and a service entry.
    QTreeView* tv = fx.f().tv;
    QAbstractItemModel* m = tv->model();
    const QModelIndex tvRoot = m->index(0, 0);
    constexpr size_t kNone = SIZE_MAX;
    size_t marker = kNone, service = kNone;
    for (int n = 0; n < m->rowCount(tvRoot) && (marker == kNone || service == kNone); ++n) {
        const QModelIndex b = m->index(n, 0, tvRoot);
        tv->scrollTo(b);
        QTest::mouseClick(tv->viewport(), Qt::LeftButton, {}, tv->visualRect(b).center());
        const ShownBouquet& shown = fx.lists().shown();
        marker = service = kNone;
        for (size_t i = 0; i < shown.size(); ++i) {
            if (marker == kNone && shown.row(i).isMarker()) marker = i;
            if (service == kNone && shown.row(i).T == kEntryService) service = i;
        }
    }
    QVERIFY(marker != kNone && service != kNone);
    QTableView* det = fx.f().lvDet;
    det->setFocus();
    det->clearSelection();
    det->selectRow(static_cast<int>(marker));
    ContentsCommands& menu = fx.lists().preparedContentsPopup();
    QVERIFY(menu.action("StreamService_Det")->isVisible());
    QVERIFY(!menu.action("StreamService_Det")->isEnabled());
    QTest::keyClick(det, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!fx.commands->controller()->startPending());
    QVERIFY(!fx.panel()->isVisible());

    det->clearSelection();
    det->selectRow(static_cast<int>(service));
    fx.lists().preparedContentsPopup();
    QVERIFY(menu.action("StreamService_Det")->isEnabled());
    menu.action("StreamService_Det")->trigger();
    QVERIFY(fx.commands->controller()->startPending());
    QTRY_VERIFY_WITH_TIMEOUT(fx.panel()->isVisible(), kWaitMs);
    const DetRow& r = fx.lists().shown().row(service);
    QCOMPARE(fx.panel()->serviceLabel()->text(), QString::fromStdString(r.caption()));
    QCOMPARE(fx.commands->controller()->streamReference(),
             StreamReference({r.ServType, r.SID, r.TSID, r.NID, r.Uniq}));
    // The stored mode "ivtc" checks "Film NTSC (IVTC)".
    QVERIFY(Child(fx.commands->deinterlaceMenu(), "IVTC1")->isChecked());
    fx.commands->closeStream();
}

void TestUiStream::withoutLibvlcNothingStreams() {
    WebPeer web;
    // Switched off.
    {
        StreamFixture fx(web.port(), 1, [](SettingsStore& s) { s.writeBool("EnableVLC", false); });
        QVERIFY(!fx.commands->vlcEnabled());
        QVERIFY(fx.main->playerVersion().empty());
        ServicesCommands& menu = fx.lists().preparedServicesPopup();
        fx.f().lvServ->selectRow(0);
        QVERIFY(!menu.action("StreamService_Serv")->isVisible());
        fx.streamService(0);
        QVERIFY(!fx.commands->controller());
        QVERIFY(!fx.panel()->isVisible());
        QVERIFY(fx.ui->boxes.empty());
        // Ctrl+S in a list is the stream key, never the window's save; without a player it says so.
        QCOMPARE(fx.main->statusBar()->currentMessage(), QString("Streaming is not available"));
        fx.main->statusBar()->clearMessage();
        QWidget* det = fx.f().lvDet;
        det->setFocus();
        QTest::keyClick(det, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(fx.main->statusBar()->currentMessage(), QString("Streaming is not available"));
    }
    // A folder whose libvlc is no library: refused quietly, the system's is not taken instead.
    {
        QTemporaryDir vlc;
        WriteText(vlc.path() + "/libvlc.so.5", "not a library");
        StreamFixture fx(web.port(), 1, [&vlc](SettingsStore& s) { s.writeString("VLCPath", vlc.path()); });
        QVERIFY(!fx.commands->vlcEnabled());
        fx.streamService(0);
        QVERIFY(!fx.panel()->isVisible());
        QVERIFY(fx.ui->boxes.empty());
        QCOMPARE(fx.main->statusBar()->currentMessage(), QString("Streaming is not available"));
    }
}

void TestUiStream::aStreamThatDoesNotPlayIsReported() {
    WebPeer web;
    // Nothing listens on the stream port.
    StreamFixture fx(web.port(), 1);
    QVERIFY(fx.commands->vlcEnabled());
    fx.streamService(NamedRow(fx));
    QTRY_VERIFY_WITH_TIMEOUT(!fx.ui->boxes.empty(), kWaitMs + 30000);
    QCOMPARE(fx.ui->boxes.size(), size_t(1));
    QVERIFY(fx.ui->boxes[0].text.find("could not be played.") != std::string::npos);
    bool logged = false;
    for (const LogRow& r : fx.main->runLog().rows()) {
        QVERIFY2(r.Text.find("dreambox") == std::string::npos, r.Text.c_str());
        logged = logged || r.Text.find("http://127.0.0.1:1/1:0:") != std::string::npos;
    }
    QVERIFY(logged);
}

KESTROVA_QTEST_MAIN(TestUiStream)
#include "test_ui_stream.moc"
