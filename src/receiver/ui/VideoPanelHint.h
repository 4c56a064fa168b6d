#pragma once
// The hint over the player's video panel: the streamed service's current programme is fetched on
// the web worker (the UI thread keeps painting) and comes back as the hint's text and the programme
// label's text.
#include <QObject>
#include <QString>
#include <string>

#include "ProgrammeHint.h"
#include "WebWorker.h"

namespace kestrova::ui {

class VideoPanelHint : public QObject {
    Q_OBJECT
  public:
    explicit VideoPanelHint(WebWorker& worker, QObject* parent = nullptr);

    // One request at a time; a request while one runs is dropped (the hint asks again in 1500 ms).
    void request(const WebSettings& settings, const std::string& serviceReference);
    bool pending() const { return pending_; }

  signals:
    // The hint's new text; empty when the receiver does not answer. Not sent when the request failed.
    void hintChanged(const QString& text);
    // The programme label (_StreamEvent): " - " + the title, or empty.
    void streamEventChanged(const QString& text);

  private:
    WebWorker& worker_;
    bool pending_ = false;
    // Results that arrive after this object is gone are dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kestrova::ui
