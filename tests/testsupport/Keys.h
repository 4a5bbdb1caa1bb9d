/*
 * Turns a test's short token such as "CS-Left" into the key and modifiers to send. What stands
 * before the first dash gives the modifiers, and the rest is looked up in a fixed table of names.
 */
#pragma once
// Keys named as the tests write them: "S-" Shift, "C-" Control, "CS-" both; then a key name.
#include <QString>
#include <Qt>
#include <utility>

struct Chord {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
};

inline Chord ChordOf(const QString& token)
{
    static const std::pair<const char*, Qt::Key> kKeys[] = {
        {"Left", Qt::Key_Left},    {"Right", Qt::Key_Right}, {"Up", Qt::Key_Up},       {"Down", Qt::Key_Down},
        {"Home", Qt::Key_Home},    {"End", Qt::Key_End},     {"PgUp", Qt::Key_PageUp}, {"PgDn", Qt::Key_PageDown},
        {"BS", Qt::Key_Backspace}, {"Del", Qt::Key_Delete},  {"Ret", Qt::Key_Return},  {"Tab", Qt::Key_Tab},
        {"Ins", Qt::Key_Insert},   {"Z", Qt::Key_Z},         {"V", Qt::Key_V},         {"X", Qt::Key_X},
    };
    Qt::KeyboardModifiers mods;
    QString name = token;
    const qsizetype dash = token.indexOf('-');
    // With "CS-Z" dash is 2, so "CS" sets both modifiers and name becomes "Z". Without a dash the
    // whole token is the name.
    if (dash > 0) {
        const QString prefix = token.left(dash);
        if (prefix.contains('S'))
            mods |= Qt::ShiftModifier;
        if (prefix.contains('C'))
            mods |= Qt::ControlModifier;
        name = token.mid(dash + 1);
    }
    for (const auto& [keyName, key] : kKeys)
        if (name == QLatin1String(keyName))
            return {key, mods};
    // Names match by exact case, so "left" ends here too. qFatal does not return, so no value is
    // needed.
    qFatal("no key named %s", qPrintable(name));
}
