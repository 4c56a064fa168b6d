/*
 * Hands decoded pictures from the player's threads to the UI through two buffers, copying back to
 * front under the mutex.
 */
#include "VideoFrames.h"

#include <algorithm>

namespace kestrova {

VideoFrames::VideoFrames(std::function<void()> notify) : notify_(std::move(notify)) {}

void VideoFrames::configure(unsigned width, unsigned height) {
    std::lock_guard<std::mutex> lock(mutex_);
    width_ = width;
    height_ = height;
    back_.assign(static_cast<size_t>(width) * height, 0);
    front_.clear();
}

void VideoFrames::finishPicture() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        front_ = back_;
    }
    // Called outside the lock. Further pictures before takeFresh find fresh_ already true and
    // notify nobody.
    if (!fresh_.exchange(true) && notify_) notify_();
}

void VideoFrames::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    front_.clear();
}

}  // namespace kestrova
