#pragma once

// From now on SIGTERM and SIGHUP (the session ending) first put the journals on disk, then end
// the program as the signal would have.
void FlushJournalsOnEndSignals();
