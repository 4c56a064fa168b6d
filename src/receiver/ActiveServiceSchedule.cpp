/*
 * Answers whether a refresh is due from the time passed in and one stored due time; arm() comes
 * first, since tick() returns false until then.
 */
#include "ActiveServiceSchedule.h"

namespace kestrova {

void ActiveServiceSchedule::arm(Clock::time_point now) {
    phase_ = Phase::First;
    next_ = now + kFirstInterval;
}

bool ActiveServiceSchedule::tick(Clock::time_point now, int settingsVersion, bool requestPending) {
    if (phase_ == Phase::Off || now < next_) return false;
    if (phase_ == Phase::First) {
        if (settingsVersion == 2 || requestPending) {
            next_ = now + kFirstInterval;
            return false;
        }
        phase_ = Phase::Periodic;
        next_ = now + kPeriodicInterval;
        return true;
    }
    // Set even when the refresh is then held back: a blocked periodic tick waits another 5000 ms,
    // not 500.
    next_ = now + kPeriodicInterval;
    return settingsVersion != 2 && !requestPending;
}

std::optional<ActiveServiceSchedule::Clock::time_point> ActiveServiceSchedule::nextTick() const {
    if (phase_ == Phase::Off) return std::nullopt;
    return next_;
}

}  // namespace kestrova
