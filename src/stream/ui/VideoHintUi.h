#pragma once
// The hint over the video panel: while the pointer rests on the panel of a stream, the streamed
// service's current programme is asked for every 1500 ms on a worker and shown in the hint panel
// and beside the stream's name.
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "HintPanel.h"
#include "VideoPanelHint.h"
#include "WebWorker.h"

namespace kestrova::ui {

class StreamPanel;
class TFormMain;

class VideoHintUi : public QObject {
    Q_OBJECT
  public:
    // The reference of the streamed service (StreamReference), empty while nothing was streamed.
    using StreamReference = std::function<std::string()>;
    VideoHintUi(TFormMain& main, StreamPanel* video, StreamReference reference);
    ~VideoHintUi() override;

    // Asks for the programme of the streamed service; false when nothing is streamed.
    bool request();
    HintPanel* panel() const { return panel_; }
    // A request is on its way.
    bool pending() const { return hint_->pending(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    TFormMain& main_;
    QPointer<StreamPanel> video_;
    const QObject* watched_ = nullptr;  // compared as kept: the panel may go first at teardown
    StreamReference reference_;
    std::unique_ptr<WebWorker> worker_;
    std::unique_ptr<VideoPanelHint> hint_;
    QPointer<HintPanel> panel_;
    QTimer timer_;
    QPoint at_;
};

VideoHintUi* InstallVideoPanelHint(TFormMain& main);

}  // namespace kestrova::ui
