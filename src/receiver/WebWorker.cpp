#include "WebWorker.h"

namespace kestrova {

WebWorker::WebWorker(PostToUi post) : post_(std::move(post)), thread_([this] { loop(); }) {}

WebWorker::~WebWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    thread_.join();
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

void WebWorker::postResult(std::function<void()> f) {
    std::lock_guard lock(mutex_);
    if (!stopping_) post_(std::move(f));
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
            running_ = true;
        }
        job(session_);
        std::lock_guard lock(mutex_);
        running_ = false;
    }
}

}  // namespace kestrova
