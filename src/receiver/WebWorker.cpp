/*
 * Queued jobs run one at a time, in order, on a single thread that shares one session between
 * them. One mutex guards the queue and both flags. A result is posted under that mutex too, so it
 * either goes out before the destructor sets the stop flag or is dropped.
 */
#include "WebWorker.h"

namespace kestrova {

WebWorker::WebWorker(PostToUi post, std::shared_ptr<WebTrust> trust)
    : post_(std::move(post)), trust_(std::move(trust)) {
    // Set before the thread starts, so no job can run on a session that lacks its gate.
    if (trust_) session_.gate = &gate_;
    thread_ = std::thread([this] { loop(); });
}

WebWorker::~WebWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    // A job waiting for the trust question gives up: the UI thread is here, not answering.
    cancelled_ = true;
    if (trust_) trust_->wake();
    wake_.notify_all();
    thread_.join();
}

std::optional<std::string> WebWorker::Gate::refused(const WebSettings& s, const HttpResult& r) {
    return worker.trust_->decide(
        s, r, [this](std::function<void()> f) { return worker.postResult(std::move(f)); }, worker.cancelled_);
}

bool WebWorker::busy() const {
    std::lock_guard lock(mutex_);
    return running_ || !jobs_.empty();
}

void WebWorker::enqueue(std::function<void(WebSession&)> job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

bool WebWorker::postResult(std::function<void()> f) {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    post_(std::move(f));
    return true;
}

void WebWorker::loop() {
    for (;;) {
        std::function<void(WebSession&)> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            // Set under the lock that empties the queue, so busy() sees no gap between queued and
            // running.
            running_ = true;
        }
        // Runs unlocked: the job itself calls postResult, which takes the same mutex.
        job(session_);
        std::lock_guard lock(mutex_);
        running_ = false;
    }
}

}  // namespace kestrova
