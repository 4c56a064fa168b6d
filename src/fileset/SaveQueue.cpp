#include "SaveQueue.h"

namespace kestrova {

SaveQueue::SaveQueue(const SetFolder& folder, size_t threads) : folder_(folder) {
    threads_.reserve(threads);
    for (size_t t = 0; t < threads; ++t)
        threads_.emplace_back([this] { work(); });
}

SaveQueue::~SaveQueue() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : threads_)
        t.join();
    for (File& f : files_)
        DiscardPrepared(f.prepared);
}

size_t SaveQueue::add(std::string name, std::string content) {
    size_t number;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        number = files_.size();
        files_.push_back(File{std::move(name), std::move(content), {}, false});
    }
    changed_.notify_all();
    return number;
}

void SaveQueue::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || next_ < files_.size(); });
        if (stopping_) return;
        File& f = files_[next_++];  // deque elements stay where they are while others are added
        lock.unlock();
        PreparedFile prepared = PrepareSetFile(folder_, f.name, f.content);
        lock.lock();
        f.prepared = std::move(prepared);
        f.content = std::string();
        f.ready = true;
        changed_.notify_all();
    }
}

bool SaveQueue::put(size_t file, const FileSetOptions& options, BackupSession& session, UiPort& ui,
                    std::string* error) {
    std::unique_lock<std::mutex> lock(mutex_);
    File& f = files_[file];
    if (threads_.empty()) {
        f.prepared = PrepareSetFile(folder_, f.name, f.content);
        f.content = std::string();
        f.ready = true;
        ++next_;
    }
    changed_.wait(lock, [&] { return f.ready; });
    lock.unlock();
    return CommitSetFile(folder_, f.prepared, options, session, ui, error);
}

}  // namespace kestrova
