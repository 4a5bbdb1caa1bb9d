#pragma once
#include <functional>

// Runs fn on the GUI thread once control is back in its event loop, as a handler runs (errors
// reach the error box). Safe to call from any thread.
void RunOnMainThread(std::function<void()> fn);
