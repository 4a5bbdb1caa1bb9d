#pragma once
// What tests of a long command that lets input through (Replace All) share: a text for it, its
// clock set so that it lets input through at every check, and a way to act at the moment the
// test chooses while it runs. So the test, not the machine's speed, decides when input comes.
#include "platform/RichEdit.h"
#include "platform/YieldClock.h"

#include <QTimer>

#include <chrono>
#include <functional>
#include <string>

// Each reading of the clock finds the slice over. The run state's reset sets the clock back.
inline void LetInputThroughAtEveryCheck()
{
    YieldClock::Set([t = YieldClock::time_point()]() mutable { return t += std::chrono::hours(1); });
}

// The clock stands still: no slice is ever over.
inline void NeverLetInputThrough()
{
    YieldClock::Set([] { return YieldClock::time_point(); });
}

// Lines of 79 a's: every byte but the line breaks a match of "a".
inline std::string LinesOfA(int lines)
{
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += std::string(79, 'a') + "\r\n";
    return text;
}

// Whether the editor's text has changed since this was made: the command has written.
inline std::function<bool()> TextChanged(const TRichEdit& edit)
{
    return [&edit, revision = edit.Revision()] { return edit.Revision() != revision; };
}

// Acts the first time the program lets input through once ready() holds, and never again.
class WhenLetThrough {
public:
    WhenLetThrough(std::function<bool()> ready, std::function<void()> act)
        : ready_(std::move(ready)),
          act_(std::move(act))
    {
        // A timer of no interval runs once each time the program handles its pending input:
        // outside an event loop, processing events runs every due timer.
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (!ready_())
                return;
            timer_.stop();
            done_ = true;
            act_();
        });
        timer_.start();
    }
    bool Done() const { return done_; }

private:
    std::function<bool()> ready_;
    std::function<void()> act_;
    QTimer timer_;
    bool done_ = false;
};
