// A screen reader's ears, for x11_reader_events.sh: registers on the AT-SPI bus for the text
// caret and selection events and prints each as it comes ("caret-moved OFFSET",
// "selection-changed"), after "listening" once registered. Runs until ended.
// Usage: x11_reader_listener    (DBUS_SESSION_BUS_ADDRESS: the session with the AT-SPI bus)
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>

#include <cstdio>

namespace {

class Listener : public QObject {
    Q_OBJECT

public slots:
    void CaretMoved(const QDBusMessage& event) { Print("caret-moved " + QByteArray::number(Detail(event))); }
    void SelectionChanged(const QDBusMessage&) { Print("selection-changed"); }

private:
    // The event's first number: the caret's offset.
    static int Detail(const QDBusMessage& event)
    {
        return event.arguments().size() > 1 ? event.arguments().at(1).toInt() : -1;
    }
    static void Print(const QByteArray& line)
    {
        std::printf("%s\n", line.constData());
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QDBusReply<QString> address = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"));
    if (!address.isValid()) {
        std::fprintf(stderr, "no AT-SPI bus: %s\n", qPrintable(address.error().message()));
        return 1;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(address.value(), "a11y");
    Listener listener;
    const QString events = "org.a11y.atspi.Event.Object";
    bus.connect({}, {}, events, "TextCaretMoved", &listener, SLOT(CaretMoved(QDBusMessage)));
    bus.connect({}, {}, events, "TextSelectionChanged", &listener, SLOT(SelectionChanged(QDBusMessage)));
    for (const char* event : {"object:text-caret-moved", "object:text-selection-changed"}) {
        QDBusMessage registration = QDBusMessage::createMethodCall(
            "org.a11y.atspi.Registry", "/org/a11y/atspi/registry", "org.a11y.atspi.Registry", "RegisterEvent");
        registration << QString(event) << QStringList() << QString();
        const QDBusMessage reply = bus.call(registration);
        if (reply.type() == QDBusMessage::ErrorMessage) {
            std::fprintf(stderr, "cannot register for %s: %s\n", event, qPrintable(reply.errorMessage()));
            return 1;
        }
    }
    std::printf("listening\n");
    std::fflush(stdout);
    return app.exec();
}

#include "reader_listener.moc"
