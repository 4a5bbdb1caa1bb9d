#include "platform/qt/editor/KeyBindings.h"

#include <QKeyEvent>

#include <array>
#include <vector>

namespace {

constexpr int kStandardKeys = QKeySequence::Cancel + 1;

// The single-chord bindings of each standard key; a binding of several chords never matches
// one key press.
const std::vector<int>& BindingsOf(QKeySequence::StandardKey key)
{
    static const auto table = [] {
        std::array<std::vector<int>, kStandardKeys> bindings;
        for (int k = 0; k < kStandardKeys; ++k)
            for (const QKeySequence& sequence : QKeySequence::keyBindings(QKeySequence::StandardKey(k)))
                if (sequence.count() == 1)
                    bindings[k].push_back(sequence[0].toCombined());
        return bindings;
    }();
    return table[key];
}

} // namespace

bool MatchesKey(const QKeyEvent* event, QKeySequence::StandardKey key)
{
    // The keypad and group switch modifiers make no difference, as in Qt's own match.
    const int pressed =
        (event->modifiers().toInt() | event->key()) & ~int(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    for (int binding : BindingsOf(key))
        if (binding == pressed)
            return true;
    return false;
}
