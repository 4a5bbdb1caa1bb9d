#include "platform/qt/editor/ReaderCalls.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QDBusMessage>

#include <algorithm>

// QtDBus runs these on the GUI thread before a call reaches its object.
extern Q_DBUS_EXPORT void qDBusAddSpyHook(void (*hook)(const QDBusMessage&));

namespace {

constexpr QLatin1StringView kText("org.a11y.atspi.Text");
constexpr QLatin1StringView kEditableText("org.a11y.atspi.EditableText");

QAccessibleTextInterface* TextOf(const QString& path)
{
    bool ok = false;
    const QAccessible::Id id = path.section(QLatin1Char('/'), -1).toUInt(&ok);
    QAccessibleInterface* object = ok ? QAccessible::accessibleInterface(id) : nullptr;
    return object ? object->textInterface() : nullptr;
}

// Qt's bridge pads InsertText's text to the length asked, 2^31 characters if so asked, and
// asks GetRangeExtents' object for one box per offset up to the end asked, without end at
// INT_MAX. The message is shared with the bridge, which reads its arguments after this.
void ClampToText(const QDBusMessage& call)
{
    if (call.type() != QDBusMessage::MethodCallMessage)
        return;
    QList<QVariant> arguments = call.arguments();
    if (call.interface() == kEditableText && call.member() == QLatin1String("InsertText") && arguments.size() == 3) {
        const qsizetype given = arguments[1].toString().size();
        arguments[2] = int(std::clamp<qsizetype>(arguments[2].toInt(), 0, given));
    } else if (call.interface() == kText && call.member() == QLatin1String("GetRangeExtents") &&
               arguments.size() == 3) {
        const QAccessibleTextInterface* text = TextOf(call.path());
        if (!text)
            return;
        const int count = text->characterCount();
        arguments[0] = std::clamp(arguments[0].toInt(), 0, count);
        // -1 asks for the end.
        if (arguments[1].toInt() != -1)
            arguments[1] = std::clamp(arguments[1].toInt(), 0, count);
    } else {
        return;
    }
    const_cast<QDBusMessage&>(call).setArguments(arguments);
}

} // namespace

void InstallReaderCallLimits()
{
    static const bool installed = (qDBusAddSpyHook(ClampToText), true);
    (void)installed;
}
