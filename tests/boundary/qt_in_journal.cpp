// Must not compile: the journals are kept with the standard library and POSIX alone.
#include "journal/Journal.h"

#include <QString>

QString Leak() { return {}; }
