#include "platform/qt/editor/IdleSync.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>

void SyncAtIdle(QWidget* painted, const QRegion& region)
{
    static const bool sharedImage = QGuiApplication::platformName() == QLatin1String("xcb");
    static bool pending = false;
    if (!sharedImage || pending)
        return;
    pending = true;
    const QPoint at = painted->mapTo(painted->window(), QPoint());
    QTimer::singleShot(0, [widget = QPointer<QWidget>(painted), area = region.translated(at), at] {
        pending = false;
        // A translucent window's empty paint would clear its pixels. A widget moved since (its
        // parent scrolled) may stand where the backing store keeps pixels it has not drawn yet.
        if (!widget || !widget->isVisible() || widget->window()->testAttribute(Qt::WA_TranslucentBackground) ||
            widget->mapTo(widget->window(), QPoint()) != at)
            return;
        QBackingStore* store = widget->backingStore();
        if (!store)
            return;
        // An empty paint where the widget has just painted: the backing store waits for the
        // server if it must, and keeps those pixels as they are.
        store->beginPaint(area);
        store->endPaint();
    });
}
