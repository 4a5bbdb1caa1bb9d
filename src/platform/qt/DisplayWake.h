#pragma once
// Has the GUI thread woken by the X server's socket itself, beside Qt's reader thread, so that
// a key reaches the program without waiting for a second wake-up. Does nothing off X.
void WakeWithDisplay();
