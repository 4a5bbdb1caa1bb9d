#include "platform/qt/editor/IdleSync.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

void SyncAtIdle(QWidget* painted)
{
    static const bool sharedImage = QGuiApplication::platformName() == QLatin1String("xcb");
    static bool pending = false;
    if (!sharedImage || pending)
        return;
    pending = true;
    QTimer::singleShot(0, [widget = QPointer<QWidget>(painted)] {
        pending = false;
        // A translucent window's empty paint would clear its pixels.
        if (!widget || !widget->isVisible() || widget->window()->testAttribute(Qt::WA_TranslucentBackground))
            return;
        QBackingStore* store = widget->backingStore();
        if (!store)
            return;
        // An empty paint over the widget: the backing store waits for the server if it must.
        store->beginPaint(QRect(widget->mapTo(widget->window(), QPoint()), widget->size()));
        store->endPaint();
    });
}
