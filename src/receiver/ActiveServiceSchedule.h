#pragma once
// The two timers of the active-service refresh as one schedule on an injected clock: the first timer
// (500 ms) waits while the settings version is 2, then hands over to the periodic one (5000 ms), which
// is never stopped. A tick while a web request is still waiting starts no refresh.
#include <chrono>
#include <optional>

namespace kestrova {

class ActiveServiceSchedule {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kFirstInterval{500};
    static constexpr std::chrono::milliseconds kPeriodicInterval{5000};

    // Start-up with "Show Active Service" on.
    void arm(Clock::time_point now);

    // Runs the tick due at now, if any; true when the refresh is to run now.
    bool tick(Clock::time_point now, int settingsVersion, bool requestPending);

    // When the next tick is due; nullopt while neither timer runs.
    std::optional<Clock::time_point> nextTick() const;
    bool firstTimerActive() const { return phase_ == Phase::First; }
    bool periodicTimerActive() const { return phase_ == Phase::Periodic; }

  private:
    enum class Phase { Off, First, Periodic };
    Phase phase_ = Phase::Off;
    Clock::time_point next_{};
};

}  // namespace kestrova
