#pragma once
// Long work on the window's thread lets the window paint now and then: at most every 40 ms, so
// that the events it processes never cost the work itself much.
#include <chrono>

#include "UiPort.h"

namespace kestrova {

class PaintTicker {
  public:
    explicit PaintTicker(UiPort& ui) : ui_(ui), last_(Clock::now()) {}
    void tick() {
        Clock::time_point now = Clock::now();
        if (now - last_ < std::chrono::milliseconds(40)) return;
        last_ = now;
        ui_.processEvents();
    }

  private:
    using Clock = std::chrono::steady_clock;
    UiPort& ui_;
    Clock::time_point last_;
};

}  // namespace kestrova
