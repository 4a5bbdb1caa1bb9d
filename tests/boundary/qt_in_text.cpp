// Must not compile: the text engine is std only.
#include "text/TextDocument.h"

#include <QStringView>

QStringView Leak() { return {}; }
