#pragma once
// Decoded pictures handed over from the player's threads, for platforms where the video cannot be
// placed into a window of the program (a Wayland session, the offscreen platform): the player
// writes 32-bit pixels into the back buffer, each finished picture is copied to the front, and the
// UI thread paints the front one.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace kestrova {

class VideoFrames {
  public:
    // notify runs on a player thread after a new picture; it must only post to the UI thread.
    // It runs once until the UI takes the picture (takeFresh), so pictures never pile up.
    explicit VideoFrames(std::function<void()> notify = {});

    // Player side.
    // The video's size is known: buffers for it (pixels 0x00RRGGBB, pitch = width * 4).
    void configure(unsigned width, unsigned height);
    void* backBuffer() { return back_.data(); }
    void finishPicture();
    void clear();

    // UI side: the latest picture under the lock; false when there is none.
    template <class F>
    bool withFront(F&& f) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (front_.empty() || width_ == 0 || height_ == 0) return false;
        f(front_.data(), width_, height_);
        return true;
    }
    // A picture arrived since the last call.
    bool takeFresh() { return fresh_.exchange(false); }

    // Largest picture taken, so a broken stream cannot ask for unbounded memory.
    static constexpr unsigned kMaxSide = 4096;

  private:
    std::function<void()> notify_;
    std::mutex mutex_;
    std::vector<uint32_t> back_;
    std::vector<uint32_t> front_;
    unsigned width_ = 0;
    unsigned height_ = 0;
    std::atomic<bool> fresh_{false};
};

}  // namespace kestrova
