#pragma once
// The trust question for the receiver's HTTPS web interface, shared by every web worker of the window:
// a request whose certificate is refused reads the certificate, the question goes to the UI thread
// while the worker waits, and a consent sends the request again with the new pin. Answers hold for
// the run: a certificate the user refused is not asked about again, and requests that still carry
// the old pin take the one just trusted without a second question.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "UiThread.h"
#include "WebClient.h"

namespace kestrova {

class WebTrust : public std::enable_shared_from_this<WebTrust> {
  public:
    // On the UI thread: whether the user trusts sha256 for the receiver of s (replacesPin: s holds
    // another pin); true stores it as the profile's web pin.
    using Ask = std::function<bool(const WebSettings& s, const std::string& sha256, bool replacesPin)>;
    // On the UI thread: requests to the receiver of s stay refused (said once per certificate).
    using Tell = std::function<void(const WebSettings& s)>;

    WebTrust(Ask ask, Tell tell);

    // On a worker: the pin to send the refused request again with, or nullopt. post hands the question
    // to the UI thread and returns false when it cannot (the worker stops); the wait ends with a
    // refusal once cancelled is set and wake() is called.
    std::optional<std::string> decide(const WebSettings& s, const HttpResult& r,
                                      const std::function<bool(std::function<void()>)>& post,
                                      const std::atomic<bool>& cancelled);
    // A worker stops: its waits end.
    void wake();
    // Forgets every answer (the stored pin was cleared: the next request asks again).
    void forget();

  private:
    enum class State { Pending, Trusted, Refused };
    struct Answer {
        State state = State::Pending;
    };
    void tellOnce(const WebSettings& s, const std::string& key,
                  const std::function<bool(std::function<void()>)>& post);

    Ask ask_;
    Tell tell_;
    std::mutex mutex_;
    std::condition_variable answered_;
    // Per receiver ("host\nport") and certificate.
    std::map<std::string, std::shared_ptr<Answer>> answers_;
    // Per receiver: the certificate trusted in this run.
    std::map<std::string, std::string> trusted_;
    std::set<std::string> told_;
};

}  // namespace kestrova
