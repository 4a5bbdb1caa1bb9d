// The platform's standard key bindings, asked of Qt once.
#pragma once

#include <QKeySequence>

class QKeyEvent;

// As QKeyEvent::matches, which builds the platform's list of bindings anew on every call: a
// typed character is checked against some forty of them before it is known to be typed.
bool MatchesKey(const QKeyEvent* event, QKeySequence::StandardKey key);
