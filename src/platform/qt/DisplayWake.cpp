#include "platform/qt/DisplayWake.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <xcb/xcb.h>

namespace {

// Qt reads the X server's events on a thread of its own, which then wakes the GUI thread: two
// wake-ups one after the other, and a thread that has slept since the last key wakes slowly.
// Watching the server's socket from the GUI thread as well wakes it with the reader, so it is
// awake when the event is handed over. The watch rests from its wake-up until the GUI thread has
// handled an event (by then the reader has read the socket), so it never spins on bytes the
// reader has yet to take.
class DisplayWake : public QObject, public QAbstractNativeEventFilter {
public:
    explicit DisplayWake(int socket) : QObject(qApp), watch_(socket, QSocketNotifier::Read, this)
    {
        connect(&watch_, &QSocketNotifier::activated, this, [this] { watch_.setEnabled(false); });
        qApp->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray&, void*, qintptr*) override
    {
        if (!watch_.isEnabled())
            watch_.setEnabled(true);
        return false;
    }

private:
    QSocketNotifier watch_;
};

} // namespace

void WakeWithDisplay()
{
    // The offscreen platform has the interface too, without a connection.
    auto* native = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (native && native->connection())
        new DisplayWake(xcb_get_file_descriptor(native->connection()));
}
