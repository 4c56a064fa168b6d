#pragma once
// Work split into shares run on a few threads: the open and the save of a large set.
#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <thread>
#include <vector>

namespace kestrova {

// Threads for `items` items when each thread should get at least `perThread` of them (at most 4,
// at most the machine's cores); 1 means "stay on the calling thread".
inline size_t ShareThreads(size_t items, size_t perThread) {
    const size_t hardware = std::max(1u, std::thread::hardware_concurrency());
    return std::max<size_t>(1, std::min({size_t{4}, hardware, items / std::max<size_t>(1, perThread)}));
}

// Makes the kernel give the whole pages of [begin, begin + bytes) their memory now, on the calling
// thread, without touching what they hold; nothing where the system cannot.
inline void PrefaultForWrite(const void* begin, size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const uintptr_t from = (reinterpret_cast<uintptr_t>(begin) + page - 1) & ~(page - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(begin) + bytes) & ~(page - 1);
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
    (void)begin;
    (void)bytes;
#endif
}

// Runs work(t) for every t below threads, t = 0 on the calling thread, and returns when all are
// done; the first exception any share threw is thrown here.
template <class Work>
void RunShares(size_t threads, Work&& work) {
    std::vector<std::exception_ptr> failed(threads);
    auto run = [&](size_t t) {
        try {
            work(t);
        } catch (...) {
            failed[t] = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(threads > 0 ? threads - 1 : 0);
    for (size_t t = 1; t < threads; ++t)
        helpers.emplace_back(run, t);
    if (threads > 0) run(0);
    for (std::thread& h : helpers)
        h.join();
    for (const std::exception_ptr& e : failed) {
        if (e) std::rethrow_exception(e);
    }
}

}  // namespace kestrova
