/*
 * Watches the video panel through an event filter and keeps a hint with the current programme near
 * the pointer. Entering the panel starts the timer and asks at once, and each tick asks again.
 * Answers come back as the two signals of VideoPanelHint, one for the hint's text and one for the
 * title label. Leaving stops the timer, and the stopped timer is also the mark by which a late
 * hint is dropped.
 */
#include "VideoHintUi.h"

#include <QCursor>
#include <QEvent>
#include <QLabel>

#include "CertificateTrust.h"
#include "ReceiverSettings.h"
#include "StreamCommandsUi.h"
#include "StreamPanel.h"
#include "TFormMain.h"

namespace kestrova::ui {

VideoHintUi::VideoHintUi(TFormMain& main, StreamPanel* video, StreamReference reference)
    : QObject(&main), main_(main), video_(video), reference_(std::move(reference)) {
    worker_ = std::make_unique<WebWorker>(
        [this](std::function<void()> f) {
            // Queues the worker's results into this object's thread, where widgets may be touched;
            // Qt discards calls still queued when the object goes.
            QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
        },
        WindowWebTrust(main));
    hint_ = std::make_unique<VideoPanelHint>(*worker_);
    panel_ = new HintPanel(&main_);
    connect(hint_.get(), &VideoPanelHint::hintChanged, this, [this](const QString& text) {
        if (!timer_.isActive()) return;  // the pointer has left meanwhile
        if (text.isEmpty()) {
            panel_->hide();
            return;
        }
        panel_->showVideoHint(text);
        // Set off from the pointer: at (100, 100) the hint opens at (112, 116).
        panel_->move(at_ + QPoint(12, 16));
        panel_->show();
        panel_->raise();
    });
    // Unlike the hint, the title is updated even after the pointer has left.
    connect(hint_.get(), &VideoPanelHint::streamEventChanged, this, [this](const QString& text) {
        if (video_) video_->eventLabel()->setText(text);
    });
    timer_.setInterval(1500);
    connect(&timer_, &QTimer::timeout, this, [this] { request(); });
    if (video_) {
        video_->installEventFilter(this);
        watched_ = video_;
    }
}

VideoHintUi::~VideoHintUi() {
    // No result may arrive after the hint is gone.
    worker_.reset();
    delete panel_;
}

bool VideoHintUi::request() {
    const std::string reference = reference_ ? reference_() : std::string();
    // The timer keeps running, so a stream started while the pointer rests here is picked up by a
    // later tick.
    if (reference.empty()) return false;
    hint_->request(WebSettingsFromConfig(main_.config(), main_.settings()), reference);
    return true;
}

bool VideoHintUi::eventFilter(QObject* watched, QEvent* event) {
    if (watched_ && watched == watched_) {
        switch (event->type()) {
            case QEvent::Enter:
                at_ = QCursor::pos();
                timer_.start();
                request();
                break;
            case QEvent::Leave:
                timer_.stop();
                panel_->hide();
                break;
            case QEvent::ToolTip:
                at_ = QCursor::pos();
                // Swallows the event so that Qt shows no tooltip of its own; the next answer uses
                // the position just taken.
                return true;
            default:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}

// StreamCommandsUi must already exist under this name, otherwise there is no hint and the result
// is null. The controller is looked up at each request because it is null while the player is not
// loaded.
VideoHintUi* InstallVideoPanelHint(TFormMain& main) {
    auto* stream = main.findChild<StreamCommandsUi*>("StreamCommandsUi");
    if (!stream) return nullptr;
    auto* hint = new VideoHintUi(main, stream->panel(), [stream] {
        StreamController* controller = stream->controller();
        return controller ? controller->streamReference() : std::string();
    });
    hint->setObjectName("VideoHintUi");
    return hint;
}

}  // namespace kestrova::ui
