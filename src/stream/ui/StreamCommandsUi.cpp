/*
 * Connects the stream panel, its popup menu and the lists' stream commands with a
 * StreamController, which decides what happens and hands its state back through update(). The
 * controller exists only once loadPlayer() has found a usable libvlc, so the handlers check for it
 * and otherwise do little or nothing. Two timers drive it: one for the event text, one that
 * watches a start until it is settled. The video widget moves between the panel and a full-screen
 * window while the player keeps its output. Snapshots are asked of the controller and then polled
 * for on disk until the file is complete.
 */
#include "StreamCommandsUi.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QSaveFile>
#include <QScreen>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <cstdio>
#include <ctime>

#include "CertificateTrust.h"
#include "Config.h"
#include "EditingLists.h"
#include "KeyStrokes.h"
#include "ListCommands.h"
#include "PanelGeometry.h"
#include "QtText.h"
#include "QtUiPort.h"
#include "ReceiverSettings.h"
#include "SettingsStore.h"
#include "StreamPanel.h"
#include "TFormMain.h"
#include "TFullScreenForm.h"

namespace kestrova::ui {

namespace {

// A snapshot's file is waited for this often, and this many times.
constexpr int kSnapshotPollMs = 200;
// 75 waits of 200 ms give a snapshot 15 seconds to appear before it counts as failed.
constexpr int kSnapshotPolls = 75;
constexpr int kStartWatchMs = 500;
constexpr int kEventTimerMs = 5000;

}  // namespace

// Tells a mode that was never stored (nullopt) from one stored as an empty text.
std::optional<std::string> SettingsDeinterlaceStore::read() {
    const QVariant stored = ReadSetting(store_, kDeinterlaceModeValue);
    if (!stored.isValid()) return std::nullopt;
    return ToBytes(stored.toString());
}

void SettingsDeinterlaceStore::write(const std::string& value) {
    WriteSetting(store_, kDeinterlaceModeValue, FromBytes(value));
    // Written out at once, so the choice does not wait for the store's next own sync.
    store_.sync();
}

StreamCommandsUi::StreamCommandsUi(TFormMain& main, EditingLists& lists)
    : QObject(&main), main_(main), lists_(lists), store_(main.settings()) {
    worker_ = std::make_unique<WebWorker>(
        [this](std::function<void()> f) {
            // The worker's functions are queued to this object's thread, where the widgets may be
            // touched. With this object as the context, a call still queued when it is destroyed
            // is dropped.
            QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
        },
        WindowWebTrust(main));
    buildPanel();
    buildMenu();
    hookLists();

    eventTimer_.setInterval(kEventTimerMs);
    connect(&eventTimer_, &QTimer::timeout, this, [this] {
        // The settings are read anew at each tick, so a changed configuration counts without
        // restarting the stream.
        if (controller_) controller_->eventTick(WebSettingsFromConfig(main_.config(), main_.settings()));
    });
    startWatch_.setInterval(kStartWatchMs);
    connect(&startWatch_, &QTimer::timeout, this, &StreamCommandsUi::runStartCheck);
}

StreamCommandsUi::~StreamCommandsUi() {
    // The order matters: the controller lets go first, then the worker ends, and player_ goes last
    // because the controller was built on a reference to it.
    if (controller_) controller_->detach();
    // No request result may arrive after the controls are gone, and no picture after the player.
    worker_.reset();
    if (panel_) {
        // Brings the video back into the panel; left in the full-screen form, it would be deleted
        // along with it.
        if (full_) endFullscreen();
        // The hook captures this object, and the panel may outlive it.
        panel_->video()->beforeDestroy = nullptr;
    }
    // Has work only when the panel went first, since endFullscreen() has cleared full_ otherwise;
    // deleting null does nothing.
    delete full_.data();
    controller_.reset();
    player_.reset();
}

// --- the panel ---------------------------------------------------------------------------------

void StreamCommandsUi::buildPanel() {
    // The panel sits above the whole right-hand pane, with a splitter of its own below it.
    const bool nativeVideo = QGuiApplication::platformName() == QLatin1String("xcb");
    // libvlc can draw straight into a window only when its id is an X11 one, thus under "xcb". On
    // other platforms the picture arrives as frames, and loadPlayer() picks the output by the same
    // property of the widget.
    panel_ = new StreamPanel(&main_, nativeVideo);
    splitter4_ = main_.addPanelAboveRightPane(panel_, "Splitter4");
    panel_->hide();

    connect(panel_->volumeDown(), &QToolButton::clicked, this, &StreamCommandsUi::volumeDown);
    connect(panel_->volumeUp(), &QToolButton::clicked, this, &StreamCommandsUi::volumeUp);
    connect(panel_->muteOn(), &QToolButton::clicked, this, &StreamCommandsUi::muteOn);
    connect(panel_->muteOff(), &QToolButton::clicked, this, &StreamCommandsUi::muteOff);
    connect(panel_->closeButton(), &QToolButton::clicked, this, &StreamCommandsUi::closeStream);
    connect(panel_, &StreamPanel::rightPressed, this, [this](const QPoint& at) { menu_->popup(at); });
    connect(panel_->video(), &VideoWidget::doubleClicked, this, &StreamCommandsUi::fullscreenClick);
    connect(panel_, &StreamPanel::resized, this, &StreamCommandsUi::panelResized);
}

void StreamCommandsUi::buildMenu() {
    menu_ = new QMenu(&main_);
    menu_->setObjectName("puStream");
    // The captions start empty: retranslate() at the end sets them, and again whenever the
    // language changes.
    fullscreen_ = menu_->addAction(QString());
    fullscreen_->setObjectName("Fullscreen1");
    fullscreen_->setCheckable(true);
    menu_->addSeparator();
    deinterlaceMenu_ = new QMenu(menu_);
    deinterlaceMenu_->setObjectName("Deinterlacemode1");
    menu_->addMenu(deinterlaceMenu_);
    for (size_t i = 0; i < kDeinterlaceItems.size(); ++i) {
        QAction* a = deinterlaceMenu_->addAction(QString());
        a->setObjectName(kDeinterlaceItems[i].name);
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, i] { chooseDeinterlace(i); });
        // Kept in the order of kDeinterlaceItems, as the index is what links an action to its
        // caption, its mode and its check mark.
        deinterlaceItems_.push_back(a);
        if (i == 0) deinterlaceMenu_->addSeparator();
    }
    audioMenu_ = new QMenu(menu_);
    audioMenu_->setObjectName("AudioTrack1");
    menu_->addMenu(audioMenu_);
    menu_->addSeparator();
    snapshot_ = menu_->addAction(QString());
    snapshot_->setObjectName("Snapshot1");
    // The check mark is the controller's: a click only asks it.
    connect(fullscreen_, &QAction::triggered, this, [this] { fullscreenClick(); });
    connect(snapshot_, &QAction::triggered, this, &StreamCommandsUi::snapshot);
    connect(menu_, &QMenu::aboutToShow, this, &StreamCommandsUi::preparePopup);
    connect(&main_, &TFormMain::languageSwitched, this, &StreamCommandsUi::retranslate);
    retranslate();
}

// Runs after the menu is built, at a language switch, at start and before each popup. Qt reads a
// single ampersand in an action's text as a shortcut mark, so "A & B" is passed as "A && B" to
// show as written.
void StreamCommandsUi::retranslate() {
    auto tr = [this](const char* english) { return FromBytes(main_.ztLngTrns(english)); };
    fullscreen_->setText(tr("Fullscreen"));
    deinterlaceMenu_->setTitle(tr("Deinterlace mode"));
    audioMenu_->setTitle(tr("Audio Track"));
    snapshot_->setText(tr("Snapshot"));
    for (size_t i = 0; i < deinterlaceItems_.size(); ++i)
        deinterlaceItems_[i]->setText(tr(kDeinterlaceItems[i].caption).replace('&', "&&"));
    panel_->retranslate(tr);
}

void StreamCommandsUi::preparePopup() {
    retranslate();
    // The tracks depend on what is playing, so the submenu is rebuilt at each opening; clear()
    // also deletes the old actions, which the menu owns. Without a controller it stays empty.
    audioMenu_->clear();
    if (!controller_) return;
    for (const AudioTrackItem& item : controller_->audioTrackItems()) {
        QAction* a = audioMenu_->addAction(FromBytes(item.caption).replace('&', "&&"));
        a->setCheckable(true);
        a->setChecked(item.checked);
        // The track's id is captured and not its position, so a click means the same track even if
        // the list has changed since the menu opened.
        const int id = item.trackId;
        connect(a, &QAction::triggered, this, [this, id] {
            if (controller_) controller_->selectAudioTrack(id);
        });
    }
}

// --- the list commands -------------------------------------------------------------------------

void StreamCommandsUi::hookLists() {
    // The lists' stream commands: popup entries and Ctrl+S. Their rules want to know whether
    // libvlc is usable.
    lists_.setPlayerAvailable(
        [self = QPointer<StreamCommandsUi>(this)] { return self && self->vlcEnabled(); });
    // The entries are hidden without a player, so only Ctrl+S gets here then: it must not be silent.
    lists_.servicesCommands().bind("StreamService_Serv", this, [this] {
        if (!vlcEnabled()) return tellStreamingOff();
        streamServices();
    });
    lists_.contentsCommands().bind("StreamService_Det", this, [this] {
        if (!vlcEnabled()) return tellStreamingOff();
        streamContents();
    });
}

void StreamCommandsUi::tellStreamingOff() {
    main_.statusBar()->showMessage(FromBytes(main_.ztLngTrns("Streaming is not available")), 5000);
}

int StreamCommandsUi::settingsVersion() const {
    return main_.session().set().SettingsVersion;
}

void StreamCommandsUi::setStreamPort(int port) {
    // A port outside 1 to 65535 is ignored and the earlier one stays: 0 and 65536 both change
    // nothing.
    if (port > 0 && port < 65536) streamPort_ = port;
}

// Put together afresh for each stream, so a changed setting applies from the next start on.
StreamConnection StreamCommandsUi::connection() const {
    const Config& c = main_.config();
    StreamConnection s;
    s.web = WebSettingsFromConfig(c, main_.settings());
    s.settingsVersion = settingsVersion();
    s.zapToService = c.ZAPToServiceStream;
    s.zapNoErrorCheck = c.ZAPNoErrorCheck;
    s.streamPort = streamPort_;
    return s;
}

bool StreamCommandsUi::streamServices() {
    const ServiceView& services = lists_.services();
    // The lines below use front() and controller_ unchecked, so this rule has to turn down an
    // empty selection and a missing player.
    if (!StreamFromServicesAllowed(services.selectedCount(), vlcEnabled(), settingsVersion())) return false;
    const size_t row = services.selection().front();
    const ServiceRow& s = services.service(row);
    controller_->streamService({s.servType, s.servSID, s.servTSID, s.servNID, s.servUniq},
                               services.cellText(row, ServCol::Service), connection());
    return true;
}

bool StreamCommandsUi::streamContents() {
    const ShownBouquet& shown = lists_.shown();
    const std::vector<size_t>& selection = shown.selection();
    // With no row or several, '\0' is passed on, so front() is never read from an empty selection.
    const char kind = selection.size() == 1 ? shown.row(selection.front()).T : '\0';
    if (!StreamFromContentsAllowed(selection.size(), vlcEnabled(), settingsVersion(), kind)) return false;
    const DetRow& r = shown.row(selection.front());
    // The label shows plain text, so an ampersand of the name shows as itself.
    controller_->streamService({r.ServType, r.SID, r.TSID, r.NID, r.Uniq}, r.caption(), connection());
    return true;
}

// --- libvlc ------------------------------------------------------------------------------------

void StreamCommandsUi::loadPlayer() {
    if (loaded_) return;
    // Set before anything can fail: there is one attempt, and later calls return at once whatever
    // came of it.
    loaded_ = true;
    // Without "EnableVLC", a libvlc that is missing or too old: streaming stays off, silently.
    if (!main_.config().VLCActive) return;
    library_ = VlcLibrary::Load(ToBytes(main_.config().VLCInstallDir));
    if (!library_) return;
    player_ = VlcPlayer::Create(library_);
    // library_ stays set here, so vlcVersion() still gives a version although there is no
    // controller.
    if (!player_) return;
    VideoWidget* video = panel_->video();
    // The window goes with the main window's widgets, before these commands: the player stops first.
    video->beforeDestroy = [this] {
        if (player_) player_->stop();
    };
    if (video->nativeWindow()) {
        // X11 window ids fit into 32 bits, so the cast loses nothing.
        player_->setXWindow(static_cast<uint32_t>(video->winId()));
    } else {
        QPointer<VideoWidget> target(video);
        // The notice is queued to the widget's thread, since a picture is finished on a thread of
        // libvlc's and widgets belong to the GUI thread. The pointer is checked again on arrival,
        // because the widget may be gone by then.
        frames_ = std::make_shared<VideoFrames>([target] {
            QMetaObject::invokeMethod(
                target.data(),
                [target] {
                    if (target) target->pictureArrived();
                },
                Qt::QueuedConnection);
        });
        // Widget and player share the same frames object: the player fills it, the widget shows
        // what is finished.
        video->setFrames(frames_);
        player_->setFrames(frames_);
    }
    // Made last, because the rest of the class takes its presence as the sign that streaming
    // works. It holds references to the player and the store, which therefore have to outlive its
    // use of them.
    controller_ = std::make_unique<StreamController>(*player_, main_.port(), *worker_, store_, *this);
    main_.setPlayerVersion(library_->version());
}

std::string StreamCommandsUi::vlcVersion() const {
    return library_ ? library_->version() : std::string();
}

void StreamCommandsUi::started() {
    loadPlayer();
    retranslate();
}

// --- the controller's view ---------------------------------------------------------------------

void StreamCommandsUi::layoutForStart() {
    // Sizes the video from the width at hand. The service's name is kept while the event text of
    // the stream before is emptied.
    const VideoLayout v = StartLayout(splitter4_->width());
    panel_->setLabels(panel_->serviceLabel()->text(), QString(), false);
    // A splitter gives a hidden child no room, so the panel is shown before its height is set.
    panel_->show();
    panel_->placeVideo(v.videoWidth, v.videoHeight);
    setPanelHeight(v.panelHeight);
}

// Gives the panel its height and the rest to the pane below. With 900 in all, a height of 400 and
// a handle of 5, the rest is 495; a height above the total leaves 0, not a negative size.
void StreamCommandsUi::setPanelHeight(int height) {
    const int total = splitter4_->height();
    const int rest = std::max(0, total - height - splitter4_->handleWidth());
    // Setting the sizes resizes the panel, which calls panelResized(); the flag keeps that call
    // from fitting the panel a second time.
    fitting_ = true;
    splitter4_->setSizes({height, rest});
    fitting_ = false;
}

// Answers a drag of the splitter: the video is fitted to the new height first, then the panel is
// corrected to the height that belongs to that video. When the height already matches, nothing
// more is scheduled, so this comes to rest.
void StreamCommandsUi::panelResized() {
    if (fitting_ || !panel_->isVisible()) return;
    const VideoLayout v = FitPanel(panel_->height(), splitter4_->width());
    panel_->placeVideo(v.videoWidth, v.videoHeight);
    if (v.panelHeight != panel_->height()) {
        // Not from inside the splitter's own layout pass.
        QTimer::singleShot(0, this, [this, h = v.panelHeight] { setPanelHeight(h); });
    }
}

// Writes the controller's whole state into the controls, so it can be called at any change without
// knowing which part is new.
void StreamCommandsUi::update(const StreamPanelState& s) {
    panel_->setLabels(FromBytes(s.service), FromBytes(s.event), s.eventAfterService);
    if (panel_->isVisible() != s.visible) {
        panel_->setVisible(s.visible);
        // Only frames leave a last picture behind in the widget; without clearing, it would show
        // again at the next start.
        if (!s.visible && frames_) panel_->video()->clearPicture();
    }
    // The two buttons share one role: exactly one is visible, and it offers the opposite of the
    // current state.
    panel_->muteOff()->setVisible(s.muted);
    panel_->muteOn()->setVisible(!s.muted);
    panel_->gauge()->setValue(std::clamp(s.volume, 0, 100));
    for (size_t i = 0; i < deinterlaceItems_.size(); ++i)
        deinterlaceItems_[i]->setChecked(s.deinterlaceChecked == i);
    fullscreen_->setChecked(s.fullscreen);
    // Starting a running timer begins its interval anew, so updates coming faster than every 5
    // seconds would keep the tick from ever firing.
    if (s.timerOn && !eventTimer_.isActive()) eventTimer_.start();
    if (!s.timerOn) eventTimer_.stop();
    // Each start of a stream is picked up here. controller_ is null until its constructor has
    // returned, so an update made from there skips this line.
    if (controller_ && controller_->starting() && !startWatch_.isActive()) startWatch_.start();
}

void StreamCommandsUi::runStartCheck() {
    if (!controller_ || !controller_->starting()) {
        startWatch_.stop();
        return;
    }
    // The time is passed in and the controller judges by it whether the start has succeeded, goes
    // on or has failed.
    controller_->checkStart(StreamController::Clock::now());
    // Asked again because the check itself may have settled the start; this saves one idle tick.
    if (!controller_->starting()) startWatch_.stop();
}

// --- the panel's commands ----------------------------------------------------------------------

void StreamCommandsUi::closeStream() {
    if (controller_) controller_->closeStream();
    startWatch_.stop();
}

void StreamCommandsUi::volumeDown() {
    if (controller_) controller_->volumeDown();
}

void StreamCommandsUi::volumeUp() {
    if (controller_) controller_->volumeUp();
}

void StreamCommandsUi::muteOn() {
    if (controller_) controller_->muteOn();
}

void StreamCommandsUi::muteOff() {
    if (controller_) controller_->muteOff();
}

// A click makes the action flip its own mark, so the marks are set again in either case; otherwise
// clicking the checked item would leave none.
void StreamCommandsUi::chooseDeinterlace(size_t item) {
    if (controller_) {
        controller_->chooseDeinterlace(item);
    } else {
        // Without a player the items still keep one check mark.
        for (size_t i = 0; i < deinterlaceItems_.size(); ++i)
            deinterlaceItems_[i]->setChecked(i == item);
    }
}

void StreamCommandsUi::fullscreenClick() {
    if (!controller_) return;
    // The controller keeps the full-screen state: true asks for a window to be opened, false for
    // it to be closed.
    if (!controller_->fullscreenClick()) {
        // The check mark is cleared; an open window closes as a key press would close it.
        if (full_) endFullscreen();
        return;
    }
    QScreen* screen = main_.screen() ? main_.screen() : QGuiApplication::primaryScreen();
    const QRect monitor = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    VideoWidget* video = panel_->video();
    // Remembered for endFullscreen(), which puts the video back into exactly this place.
    videoGeometry_ = video->geometry();
    full_ = new TFullScreenForm(monitor);
    connect(full_, &TFullScreenForm::keyPressed, this, &StreamCommandsUi::endFullscreen);
    connect(full_, &TFullScreenForm::wheelDown, this, &StreamCommandsUi::volumeDown);
    connect(full_, &TFullScreenForm::wheelUp, this, &StreamCommandsUi::volumeUp);
    // The video's own window moves over; the player keeps drawing into it.
    video->setParent(full_);
    video->setGeometry(0, 0, monitor.width(), monitor.height());
    // setParent() hides a widget, so it has to be shown again, here and on the way back.
    video->show();
    full_->showFullScreen();
}

void StreamCommandsUi::endFullscreen() {
    if (!full_) return;
    TFullScreenForm* form = full_;
    // Cleared before anything else runs, so a second call, set off by the controller or by the
    // closing form, ends at the check above.
    full_ = nullptr;
    if (controller_) controller_->fullscreenClosed();
    VideoWidget* video = panel_->video();
    // The video leaves the form before it closes, so it cannot go down with it.
    video->setParent(panel_);
    video->setGeometry(videoGeometry_);
    video->show();
    form->close();
}

// --- snapshots ---------------------------------------------------------------------------------

QString StreamCommandsUi::snapshotFolder() const {
    QString folder = main_.config().LocalPathSnapshots;
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Qt gives an empty text when the system names no pictures folder; the home folder is the last
    // resort.
    if (folder.isEmpty()) folder = QDir::homePath();
    return folder;
}

void StreamCommandsUi::snapshot() {
    if (!controller_) return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const bool jpeg = main_.config().VLCSnapshotFormat != 0;
    // Paths cross to std::filesystem as bytes in the file system's encoding, and pollSnapshot()
    // decodes them the same way, so names with accents survive.
    const QByteArray folder = QFile::encodeName(snapshotFolder());
    std::optional<SnapshotJob> job =
        controller_->snapshot(std::filesystem::path(folder.toStdString()), jpeg, local);
    if (!job) return;
    // Raised once per accepted snapshot and lowered at whichever of the two ends pollSnapshot()
    // reaches.
    ++snapshotsPending_;
    // The last size of -1 never equals a real one, so the first look cannot take a file that is
    // still being written.
    pollSnapshot(*job, 0, -1);
}

// The player writes its picture on a thread of its own, some time after it was asked: the file is
// taken once it stopped growing and reads as a whole picture.
void StreamCommandsUi::pollSnapshot(SnapshotJob job, int attempt, qint64 lastSize) {
    const QString picture = QFile::decodeName(QByteArray::fromStdString(job.picture.string()));
    const QFileInfo info(picture);
    const qint64 size = info.exists() ? info.size() : -1;
    // Sizes of -1, 40000, 90000 and 90000 lead to an attempt at the fourth look. If the writer had
    // merely paused, the picture does not read, finishSnapshot() returns false and the polling
    // goes on.
    if (size > 0 && size == lastSize && finishSnapshot(job)) {
        --snapshotsPending_;
        return;
    }
    if (attempt >= kSnapshotPolls) {
        --snapshotsPending_;
        if (controller_) controller_->snapshotFailed(job);
        return;
    }
    // With this object as the context, a pending look is dropped when it is destroyed.
    QTimer::singleShot(kSnapshotPollMs, this,
                       [this, job, attempt, size] { pollSnapshot(job, attempt + 1, size); });
}

// False means only that the picture is not whole yet and should be looked at again. True ends the
// polling, also after a failure, which has then been reported here.
bool StreamCommandsUi::finishSnapshot(const SnapshotJob& job) {
    const QString picture = QFile::decodeName(QByteArray::fromStdString(job.picture.string()));
    const QString target = QFile::decodeName(QByteArray::fromStdString(job.target.string()));
    QImageReader reader(picture, "png");
    const QImage image = reader.read();
    if (image.isNull()) return false;
    bool ok = false;
    if (job.jpeg) {
        // QSaveFile writes beside the target and puts it in place at commit(), so a failed save
        // leaves no half-written JPEG.
        QSaveFile out(target);
        ok = out.open(QIODevice::WriteOnly) && image.save(&out, "JPG") && out.commit();
        // The PNG was only a step on the way and goes even when the JPEG could not be saved.
        QFile::remove(picture);
    } else {
        // QFile::rename() does not overwrite, so a target that is already there becomes a failure
        // and not a lost picture.
        ok = QFile::rename(picture, target);
    }
    if (!ok) {
        if (controller_) controller_->snapshotFailed(job);
        return true;
    }
    lastSnapshot_ = target;
    return true;
}

// --- installation ------------------------------------------------------------------------------

StreamCommandsUi* InstallStreamCommands(TFormMain& main) {
    auto* lists = dynamic_cast<EditingLists*>(&main.lists());
    // Other kinds of lists have no stream commands to bind, so nothing is installed and the caller
    // gets null.
    if (!lists) return nullptr;
    // The main window is the parent and deletes this object; the returned pointer carries no
    // ownership.
    auto* commands = new StreamCommandsUi(main, *lists);
    commands->setObjectName("StreamCommandsUi");
    // Installed before the first show reads the configuration; libvlc follows the window's show.
    main.atFirstShow(commands, [commands] { commands->started(); });
    return commands;
}

}  // namespace kestrova::ui
