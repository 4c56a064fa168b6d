#pragma once
// Runs the web-interface requests one after another on a thread of their own, so that the UI thread
// keeps painting, and hands each result back through the poster (which runs it on the UI thread).
// The session id lives here: only jobs touch it.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "UiThread.h"
#include "WebCommands.h"
#include "WebTrust.h"

namespace kestrova {

class WebWorker {
  public:
    // With trust, a refused certificate of the receiver is asked about (on the UI thread, the job
    // waiting) and the request sent again on consent; without, it just fails.
    explicit WebWorker(PostToUi post, std::shared_ptr<WebTrust> trust = {});
    // Finishes the running job and drops the queued ones; no result is posted after this returns.
    ~WebWorker();
    WebWorker(const WebWorker&) = delete;
    WebWorker& operator=(const WebWorker&) = delete;

    // Queues job; its result goes to done on the UI thread.
    template <class R>
    void run(std::function<R(WebSession&)> job, std::function<void(R)> done) {
        enqueue([this, job = std::move(job), done = std::move(done)](WebSession& s) mutable {
            auto result = std::make_shared<R>(job(s));
            postResult([done = std::move(done), result]() mutable { done(std::move(*result)); });
        });
    }

    // A job is queued or running (the timers skip a refresh meanwhile).
    bool busy() const;

  private:
    struct Gate : CertificateGate {
        explicit Gate(WebWorker& w) : worker(w) {}
        std::optional<std::string> refused(const WebSettings& s, const HttpResult& r) override;
        WebWorker& worker;
    };

    void enqueue(std::function<void(WebSession&)> job);
    // False when the worker stops (nothing is posted then).
    bool postResult(std::function<void()> f);
    void loop();

    PostToUi post_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void(WebSession&)>> jobs_;
    bool running_ = false;
    bool stopping_ = false;
    std::shared_ptr<WebTrust> trust_;
    std::atomic<bool> cancelled_ = false;
    Gate gate_{*this};
    WebSession session_;
    std::thread thread_;
};

}  // namespace kestrova
