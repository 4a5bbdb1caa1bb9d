#pragma once
// The clock a long command (Replace All) reads to decide when to let input through: the steady
// clock, unless a test has set one of its own to decide when that happens.
#include <chrono>
#include <functional>

struct YieldClock {
    using time_point = std::chrono::steady_clock::time_point;
    using duration = std::chrono::steady_clock::duration;

    static time_point now();
    // An empty function gives the steady clock back.
    static void Set(std::function<time_point()> clock);
};
