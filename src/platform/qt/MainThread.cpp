/*
 * Queues a function for the application object's thread; even a main-thread caller returns before
 * it runs.
 */
#include "platform/MainThread.h"

#include "platform/Application.h"

#include <QCoreApplication>
#include <QMetaObject>

void RunOnMainThread(std::function<void()> fn)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [fn = std::move(fn)] { RunHandler(fn); }, Qt::QueuedConnection);
}
