#pragma once
// Starts Qt's application object on the display that the session names: natively on Wayland
// when the session has a Wayland display, else on X. Returns false, having said in one line on
// stderr what is wrong, when no display is named or the named one does not answer.
bool StartOnDisplay(const char* program);
