#pragma once
// Items 0, 1, ... made on a few threads while the calling thread takes each, in order, as soon as
// it is made: the files of a save are put in place while the next ones are still being made. The
// calling thread makes the next item no thread has taken rather than wait, so it waits only for
// an item another thread is making, and only then is it woken.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace kestrova {

template <class T>
class MadeInOrder {
  public:
    // make(i) for every i below count, on threads - 1 threads of its own and the one calling take.
    MadeInOrder(size_t count, size_t threads, std::function<T(size_t)> make)
        : make_(std::move(make)), items_(count) {
        for (size_t t = 1; t < threads && t < count; ++t)
            helpers_.emplace_back([this] { help(); });
    }
    ~MadeInOrder() { stop(); }
    // The threads finish the item they are on and take no more.
    void stop() {
        next_.store(items_.size());
        for (std::thread& h : helpers_)
            h.join();
        helpers_.clear();
    }
    MadeInOrder(const MadeInOrder&) = delete;
    MadeInOrder& operator=(const MadeInOrder&) = delete;

    size_t size() const { return items_.size(); }

    // Item i, once made; items are taken in order, each once. What make(i) threw is thrown here.
    T take(size_t i) {
        Item& item = items_[i];
        while (!item.done.load(std::memory_order_acquire)) {
            const size_t j = claim();
            if (j < items_.size()) {
                makeInto(j);
                continue;
            }
            std::unique_lock<std::mutex> lock(mutex_);
            waitingFor_ = i;
            woken_.wait(lock, [&] { return item.done.load(std::memory_order_acquire); });
            waitingFor_ = kNobody;
        }
        if (item.error) std::rethrow_exception(item.error);
        T value = std::move(*item.value);
        item.value.reset();
        return value;
    }

  private:
    static constexpr size_t kNobody = static_cast<size_t>(-1);

    struct Item {
        std::optional<T> value;
        std::exception_ptr error;
        std::atomic<bool> done{false};
    };

    // The next item nobody has taken; size() when there is none.
    size_t claim() {
        size_t j = next_.load(std::memory_order_relaxed);
        while (j < items_.size() && !next_.compare_exchange_weak(j, j + 1, std::memory_order_relaxed)) {
        }
        return j;
    }

    void makeInto(size_t j) {
        Item& item = items_[j];
        try {
            item.value.emplace(make_(j));
        } catch (...) {
            item.error = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(mutex_);
        item.done.store(true, std::memory_order_release);
        if (waitingFor_ == j) woken_.notify_one();
    }

    void help() {
        for (size_t j = claim(); j < items_.size(); j = claim())
            makeInto(j);
    }

    std::function<T(size_t)> make_;
    std::vector<Item> items_;
    std::atomic<size_t> next_{0};
    std::mutex mutex_;
    std::condition_variable woken_;
    size_t waitingFor_ = kNobody;
    std::vector<std::thread> helpers_;
};

}  // namespace kestrova
