#pragma once
// The clock a long command (Replace All) reads to decide when to let input through: the steady
// clock, unless a test has set one of its own to decide when that happens (the program's run
// state, reset for each test, sets it back).
#include <chrono>
#include <functional>

struct YieldClock {
    using time_point = std::chrono::steady_clock::time_point;
    using duration = std::chrono::steady_clock::duration;

    static time_point now();
    // An empty function gives the steady clock back.
    static void Set(std::function<time_point()> clock);
};

// The slices of a long command: it lets input through at least once a slice. It looks at the
// clock between two steps of its work, so it is told that a slice is over half way through:
// the step after the look still ends within it.
class TInputSliceClock {
public:
    static constexpr auto kSlice = std::chrono::milliseconds(50);

    TInputSliceClock() { Restart(); }
    bool Over() const { return YieldClock::now() - start_ >= kSlice / 2; }
    // A new slice begins: after the input has been let through.
    void Restart() { start_ = YieldClock::now(); }

private:
    YieldClock::time_point start_;
};
