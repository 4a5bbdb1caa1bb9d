// Must not compile: the modules are std only.
#include "modules/SearchText.h"

#include <QByteArray>

QByteArray Leak() { return {}; }
