/*
 * Connects the main window to the receiver's web interface. A command reads the configuration on
 * the UI thread, passes copies to the web worker, and gets its result back as a queued call that
 * updates the active-service line. Refresh, mute and zap results all go through applyView(), while
 * a volume step sets only the bar. A single-shot timer, driven by the schedule, repeats the
 * refresh, and zapping_ keeps a second zap from starting before the first has finished.
 */
#include "WebCommandsUi.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <algorithm>
#include <optional>

#include "CertificateTrust.h"
#include "EditingLists.h"
#include "KeyStrokes.h"
#include "QtText.h"
#include "QtUiPort.h"
#include "ReceiverSettings.h"
#include "TFormMain.h"

namespace kestrova::ui {

namespace {

// A tool button with the theme's icon where the desktop has one, else the standard one, else the text.
QToolButton* Button(QWidget* parent, const char* name, const char* text, const char* themeIcon,
                    std::optional<QStyle::StandardPixmap> standard = std::nullopt) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    QIcon icon = QIcon::fromTheme(themeIcon);
    // The standard icon is used only when the theme has none. The volume buttons pass no standard
    // icon, so without a theme they keep their "-" and "+" texts.
    if (icon.isNull() && standard) icon = parent->style()->standardIcon(*standard);
    if (!icon.isNull()) {
        b->setIcon(icon);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    b->setAutoRaise(true);
    // Buttons start hidden; applyView() shows them once a result calls for it.
    b->hide();
    return b;
}

}  // namespace

WebCommandsUi::WebCommandsUi(TFormMain& main, EditingLists& lists)
    : QObject(&main), main_(main), lists_(lists) {
    web_ = std::make_unique<WebWorker>(
        [this](std::function<void()> f) {
            // Queues the function to this object's thread instead of running it in place, because
            // the result callbacks change widgets, which only the UI thread may do.
            QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
        },
        WindowWebTrust(main));
    buildActiveServiceLine();

    // The lists' "Zap to service" commands: popup entries, the zap key and the double click (their
    // enable rules are the lists' own).
    lists_.servicesCommands().bind("ServZAPtoservice1", this, [this] { zapServices(); });
    lists_.contentsCommands().bind("DetZaptoservice", this, [this] { zapContents(); });
    // A language switch gives the line its new texts and refreshes it.
    connect(&main_, &TFormMain::languageSwitched, this, [this] {
        retranslate();
        refreshActiveService();
    });

    // Each tick must start the timer again itself, which lets the wait differ from one tick to the
    // next.
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &WebCommandsUi::timerTick);
}

WebCommandsUi::~WebCommandsUi() {
    // No result may arrive after the controls are gone.
    web_.reset();
}

// --- the active-service line -------------------------------------------------------------------

void WebCommandsUi::buildActiveServiceLine() {
    auto* line = new QWidget(&main_);
    line->setObjectName("ActiveServiceLine");
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    zapInfo_ = new QLabel(line);
    zapInfo_->setObjectName("ZapInfo");
    zapInfo2_ = new QLabel(line);
    zapInfo2_->setObjectName("_ZapInfo");
    signal_ = new QLabel(line);
    signal_->setObjectName("Signal");
    volumeDown_ = Button(line, "VolumeDown", "-", "audio-volume-low");
    volume_ = new QProgressBar(line);
    volume_->setObjectName("Volume");
    volume_->setRange(0, 100);
    volume_->setTextVisible(false);
    volume_->setMaximumWidth(80);
    volumeUp_ = Button(line, "VolumeUp", "+", "audio-volume-high");
    // Mute shows the sound that is on now, Unmute the muted one.
    muteOn_ = Button(line, "MuteOn", "M", "audio-volume-medium", QStyle::SP_MediaVolume);
    muteOff_ = Button(line, "MuteOff", "U", "audio-volume-muted", QStyle::SP_MediaVolumeMuted);
    // The casts give the braced list one common element type; without them the loop could not
    // deduce it from three different widget classes.
    for (QWidget* w : {static_cast<QWidget*>(zapInfo_), static_cast<QWidget*>(zapInfo2_),
                       static_cast<QWidget*>(signal_), static_cast<QWidget*>(volume_)})
        w->hide();
    row->addWidget(zapInfo_);
    row->addWidget(zapInfo2_);
    row->addWidget(signal_);
    row->addStretch(1);
    row->addWidget(volumeDown_);
    row->addWidget(volume_);
    row->addWidget(volumeUp_);
    row->addWidget(muteOn_);
    row->addWidget(muteOff_);
    main_.addAboveServicesList(line);
    connect(volumeDown_, &QToolButton::clicked, this, [this] { volumeStep(false); });
    connect(volumeUp_, &QToolButton::clicked, this, [this] { volumeStep(true); });
    connect(muteOn_, &QToolButton::clicked, this, &WebCommandsUi::toggleMute);
    connect(muteOff_, &QToolButton::clicked, this, &WebCommandsUi::toggleMute);
    // Must come after all controls are created, since it sets texts on them without null checks.
    retranslate();
}

void WebCommandsUi::retranslate() {
    zapInfo_->setText(FromBytes(main_.ztLngTrns("Currently active service on")));
    volume_->setToolTip(FromBytes(main_.ztLngTrns("Volume")));
    volumeDown_->setToolTip(FromBytes(main_.ztLngTrns("Volume down")));
    volumeUp_->setToolTip(FromBytes(main_.ztLngTrns("Volume up")));
    muteOn_->setToolTip(FromBytes(main_.ztLngTrns("Mute")));
    muteOff_->setToolTip(FromBytes(main_.ztLngTrns("Unmute")));
}

// Applies a partial update: an optional field without a value leaves its control as it is, so a
// result may carry only what changed.
void WebCommandsUi::applyView(const ActiveServiceView& view) {
    // Hiding everything takes precedence, and the remaining fields are ignored.
    if (view.hideAll) {
        for (QWidget* w : std::initializer_list<QWidget*>{zapInfo_, zapInfo2_, signal_, volume_, volumeDown_,
                                                          volumeUp_, muteOn_, muteOff_})
            w->hide();
        return;
    }
    // When showMain is false, these controls keep their present visibility; it does not hide them.
    if (view.showMain) {
        for (QWidget* w :
             std::initializer_list<QWidget*>{volumeUp_, volumeDown_, volume_, zapInfo_, zapInfo2_})
            w->show();
    }
    if (view.zapInfo) zapInfo2_->setText(FromBytes(*view.zapInfo));
    // Exactly one of the two mute buttons is visible after this. With muted true, muteOff_ appears
    // and muteOn_ disappears.
    if (view.muted) {
        muteOff_->setVisible(*view.muted);
        muteOn_->setVisible(!*view.muted);
    }
    // Keeps the value inside the bar's range, because QProgressBar ignores a value outside it: 120
    // is shown as 100 instead of leaving the old level.
    if (view.volume) volume_->setValue(std::clamp(*view.volume, 0, 100));
    if (view.signalVisible) signal_->setVisible(*view.signalVisible);
    if (view.signalText) signal_->setText(FromBytes(*view.signalText));
}

int WebCommandsUi::settingsVersion() const {
    return main_.session().set().SettingsVersion;
}

// Gathers the options on the UI thread, so that the worker never has to read the window's
// configuration or the open set.
RefreshOptions WebCommandsUi::refreshOptions() const {
    const Config& c = main_.config();
    RefreshOptions o;
    o.showActiveService = c.ShowActiveService;
    o.showSignalStrength = c.ShowSignalStrength;
    o.settingsVersion = settingsVersion();
    o.profileName = ToBytes(c.ProfilesName);
    return o;
}

void WebCommandsUi::refreshActiveService() {
    WebSettings settings = WebSettingsFromConfig(main_.config(), main_.settings());
    web_->run<ActiveServiceView>(
        [settings = std::move(settings), o = refreshOptions()](WebSession& session) {
            return RefreshActiveService(settings, o, session);
        },
        [this](ActiveServiceView view) { applyView(view); });
}

// Records the start time in the schedule before the timer runs, since timerTick() asks the
// schedule what is due. Later waits come from nextTick().
void WebCommandsUi::armTimers() {
    schedule_.arm(ActiveServiceSchedule::Clock::now());
    timer_.start(ActiveServiceSchedule::kFirstInterval);
}

void WebCommandsUi::timerTick() {
    const auto now = ActiveServiceSchedule::Clock::now();
    // The schedule decides from the time, the settings version and whether the worker is busy; a
    // tick it declines sends no request but can still lead to a next one.
    if (schedule_.tick(now, settingsVersion(), web_->busy())) refreshActiveService();
    // Without a next tick the timer is not restarted, and the periodic refresh rests until
    // armTimers() is called again.
    if (auto next = schedule_.nextTick()) {
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(*next - now);
        // A due time already in the past gives a negative wait, which is raised to zero: 20 ms
        // late means -20, so the timer fires as soon as the event loop allows.
        timer_.start(std::max<std::chrono::milliseconds>(wait, std::chrono::milliseconds(0)));
    }
}

// --- volume and mute ---------------------------------------------------------------------------

void WebCommandsUi::volumeStep(bool up) {
    // Other settings versions return here without sending a request.
    if (settingsVersion() != 4) return;
    WebSettings settings = WebSettingsFromConfig(main_.config(), main_.settings());
    web_->run<std::optional<int>>([settings = std::move(settings),
                                   up](WebSession& session) { return VolumeStep(settings, up, session); },
                                  [this](std::optional<int> v) {
                                      // An empty result leaves the bar at its last level.
                                      if (v) volume_->setValue(std::clamp(*v, 0, 100));
                                  });
}

void WebCommandsUi::toggleMute() {
    if (settingsVersion() != 4) return;
    WebSettings settings = WebSettingsFromConfig(main_.config(), main_.settings());
    web_->run<std::optional<ActiveServiceView>>(
        [settings = std::move(settings), o = refreshOptions()](WebSession& session) {
            return MuteToggle(settings, o, session);
        },
        [this](std::optional<ActiveServiceView> view) {
            // An empty result leaves the line and the mute buttons unchanged.
            if (view) applyView(*view);
        });
}

// --- zap ---------------------------------------------------------------------------------------

bool WebCommandsUi::startZap(ZapCommand command) {
    // Set before the command is handed over, so that another zap from either list is refused until
    // the final callback clears it.
    zapping_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    StartZap(
        *web_, main_.port(), std::move(command), [this](const ActiveServiceView& view) { applyView(view); },
        [this](bool) {
            // Override cursors form a stack, so this must match the single setOverrideCursor()
            // call above; one restore too few would leave the wait cursor on.
            QApplication::restoreOverrideCursor();
            zapping_ = false;
        });
    // True means that the zap was started, not that it succeeded; the outcome arrives later in the
    // callback.
    return true;
}

bool WebCommandsUi::zapServices() {
    if (zapping_) return false;
    const ServiceView& services = lists_.services();
    const Config& c = main_.config();
    // Has to stand before the selection is read: front() on an empty selection is undefined, so
    // the code below relies on a refusal here when the count is 0.
    if (!ZapAllowed(main_.port(), services.selectedCount(), c.EnableZAP, ZapList::Services, 0)) return false;
    const ServiceRow& s = services.service(services.selection().front());
    ZapCommand z;
    // The command is filled with copies of the row and configuration values, so later changes to
    // the list or selection do not alter a running zap.
    z.settings = WebSettingsFromConfig(c, main_.settings());
    z.settingsVersion = settingsVersion();
    z.target = {s.servType, s.servSID, s.servTSID, s.servNID, s.servUniq, false};
    z.caption = s.servName;
    z.list = ZapList::Services;
    z.noErrorCheck = c.ZAPNoErrorCheck;
    z.refresh = refreshOptions();
    return startZap(std::move(z));
}

bool WebCommandsUi::zapContents() {
    if (zapping_) return false;
    const ShownBouquet& shown = lists_.shown();
    const Config& c = main_.config();
    const std::vector<size_t>& selection = shown.selection();
    // The row's kind is read only for a single selection. With none or several selected it is 0,
    // and the count passed alongside tells ZapAllowed which case it is.
    const char kind = selection.size() == 1 ? shown.row(selection.front()).T : 0;
    if (!ZapAllowed(main_.port(), selection.size(), c.EnableZAP, ZapList::BouquetContents, kind))
        return false;
    const DetRow& r = shown.row(selection.front());
    ZapCommand z;
    z.settings = WebSettingsFromConfig(c, main_.settings());
    z.settingsVersion = settingsVersion();
    // Same target layout as in zapServices(), but the last field is true for a bouquet row and
    // false for a service row.
    z.target = {r.ServType, r.SID, r.TSID, r.NID, r.Uniq, true};
    z.caption = r.caption();
    z.list = ZapList::BouquetContents;
    z.noErrorCheck = c.ZAPNoErrorCheck;
    z.refresh = refreshOptions();
    return startZap(std::move(z));
}

void WebCommandsUi::started() {
    // Repeats the texts set by the constructor, which ran before the language was read.
    retranslate();
    if (main_.config().ShowActiveService) armTimers();
}

WebCommandsUi* InstallWebCommands(TFormMain& main) {
    // With any other kind of lists nothing is created and the caller gets a null pointer.
    auto* lists = dynamic_cast<EditingLists*>(&main.lists());
    if (!lists) return nullptr;
    // The constructor makes the main window the QObject parent, which deletes this object; the
    // returned pointer does not own it.
    auto* commands = new WebCommandsUi(main, *lists);
    commands->setObjectName("WebCommandsUi");
    // The extension is installed before the first show reads the configuration and the language
    // (and may open a set meanwhile); the line's texts and the timers follow the window's show.
    main.atFirstShow(commands, [commands] { commands->started(); });
    return commands;
}

}  // namespace kestrova::ui
