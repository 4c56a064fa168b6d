/*
 * Prepares the files of a save on writer threads and commits them from put(). A file moves from
 * Waiting through Writing to Written under one mutex, while the disk work runs outside it. Whoever
 * sets Writing owns the file's content until Written, be it a writer in work() or the caller of
 * put(). One condition variable serves both idle writers and a waiting put().
 */
#include "SaveQueue.h"

#include <utility>

namespace kestrova {

// The folder is kept by reference, so it must outlive the queue.
SaveQueue::SaveQueue(const SetFolder& folder, size_t threads, bool backups)
    : folder_(folder), names_(folder, backups) {
    threads_.reserve(threads);
    for (size_t t = 0; t < threads; ++t)
        threads_.emplace_back([this] { work(); });
}

SaveQueue::~SaveQueue() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock, so that a writer about to wait cannot miss it. Writers finish the
        // file in hand and leave the rest.
        stopping_ = true;
    }
    changed_.notify_all();
    // Joined before the discard, since a writer may still be filling a prepared file.
    for (std::thread& t : threads_)
        t.join();
    for (File& f : files_)
        DiscardPrepared(f.prepared);
}

size_t SaveQueue::add(std::string name, std::string content) {
    std::vector<std::string> parts;
    parts.push_back(std::move(content));
    return add(std::move(name), std::move(parts));
}

size_t SaveQueue::add(std::string name, std::vector<std::string> parts) {
    File f;
    f.name = std::move(name);
    f.parts = std::move(parts);
    return push(std::move(f));
}

size_t SaveQueue::add(std::string name, size_t count, std::function<std::string(size_t)> piece) {
    File f;
    f.name = std::move(name);
    f.pieces = count;
    f.piece = std::move(piece);
    return push(std::move(f));
}

size_t SaveQueue::push(File file) {
    size_t number;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        number = files_.size();
        files_.push_back(std::move(file));
        // Busy writers look for waiting files before they sleep, so only idle ones need a wake-up.
        if (idleWriters_ == 0) return number;
    }
    changed_.notify_all();
    return number;
}

void SaveQueue::write(File& f) {
    try {
        f.prepared = f.piece ? PrepareSetFile(folder_, names_, f.name, f.pieces, f.piece)
                             : PrepareSetFile(folder_, names_, f.name, f.parts);
    } catch (...) {
        // An exception leaving a thread would end the program, so it is kept for put() to rethrow.
        f.thrown = std::current_exception();
    }
    f.parts = std::vector<std::string>();
    f.piece = nullptr;
}

size_t SaveQueue::addWritten(std::string name, std::string_view content) {
    File f;
    f.prepared = PrepareSetFile(folder_, names_, name, content);
    f.name = std::move(name);
    f.state = State::Written;
    std::lock_guard<std::mutex> lock(mutex_);
    files_.push_back(std::move(f));
    return files_.size() - 1;
}

size_t SaveQueue::nextWaiting() {
    // Needs the mutex held. No state returns to Waiting, so next_ never has to go back.
    while (next_ < files_.size() && files_[next_].state != State::Waiting)
        ++next_;
    return next_;
}

void SaveQueue::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (!stopping_ && nextWaiting() == files_.size()) {
            ++idleWriters_;
            changed_.wait(lock, [this] { return stopping_ || nextWaiting() < files_.size(); });
            --idleWriters_;
        }
        if (stopping_) return;
        File& f = files_[next_++];  // deque elements stay where they are while others are added
        f.state = State::Writing;
        lock.unlock();
        write(f);
        lock.lock();
        f.state = State::Written;
        // Wakes all, because notify_one could pick an idle writer instead of put().
        if (putWaiting_) changed_.notify_all();
    }
}

bool SaveQueue::written(size_t file) {
    std::lock_guard<std::mutex> lock(mutex_);
    return files_[file].state == State::Written;
}

bool SaveQueue::put(size_t file, const FileSetOptions& options, BackupSession& session, UiPort& ui,
                    std::string* error) {
    std::unique_lock<std::mutex> lock(mutex_);
    File& f = files_[file];
    if (f.state == State::Waiting) {
        // No writer has taken it: written here.
        f.state = State::Writing;
        lock.unlock();
        write(f);
        lock.lock();
        f.state = State::Written;
    }
    if (f.state != State::Written) {
        putWaiting_ = true;
        changed_.wait(lock, [&] { return f.state == State::Written; });
        putWaiting_ = false;
    }
    lock.unlock();
    if (f.thrown) std::rethrow_exception(std::exchange(f.thrown, nullptr));
    return CommitSetFile(folder_, f.prepared, options, session, ui, error);
}

}  // namespace kestrova
