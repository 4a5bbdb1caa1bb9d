#pragma once
// Screen readers' calls over AT-SPI, seen before Qt's bridge acts on them. Internal to the
// platform layer.

// Clamps the numbers of the calls that Qt's bridge would take as given to the text of the
// object called; once is enough.
void InstallReaderCallLimits();
