// Must not compile: the forms are built without Qt's headers, so the boundary holds by build.
#include "forms/MDIEdit.h"

#include <QString>

QString Leak() { return {}; }
