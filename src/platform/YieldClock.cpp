/*
 * Keeps one replaceable clock for the whole program; while the stored function is empty, now()
 * reads the steady clock.
 */
#include "platform/YieldClock.h"

namespace {
std::function<YieldClock::time_point()>& Override()
{
    static std::function<YieldClock::time_point()> clock;
    return clock;
}
} // namespace

YieldClock::time_point YieldClock::now() { return Override() ? Override()() : std::chrono::steady_clock::now(); }

void YieldClock::Set(std::function<time_point()> clock) { Override() = std::move(clock); }
