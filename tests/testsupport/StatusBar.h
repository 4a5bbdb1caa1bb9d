#pragma once
// What the status bar tells a person of the caret.
#include "forms/MDIFrame.h"

#include <string>

// The caret's line as the status bar names it: "Line 12".
inline std::string CaretLine()
{
    const std::string panel = frmMain->StatusBar->Panels(0)->Text();
    return panel.substr(0, panel.find("    "));
}
