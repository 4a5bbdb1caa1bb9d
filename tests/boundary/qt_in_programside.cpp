// Must not compile: the form layer's program side is built without Qt's headers, as the forms.
#include "platform/Forms.h"

#include <QObject>

QObject* Leak() { return nullptr; }
