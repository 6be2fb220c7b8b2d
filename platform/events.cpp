/*
 * Runs pending events, waits while windows stay live, and measures the primary screen in twips;
 * each call also works without an application object.
 */
#include "platform/events.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QTimer>

namespace events {

void DoEvents() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void Wait(int milliseconds) {
    if (milliseconds <= 0) {
        DoEvents();
        return;
    }
    if (!QCoreApplication::instance()) {
        QThread::msleep(static_cast<unsigned long>(milliseconds));
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    // Event handlers run inside this loop, so the caller's state may have changed when it returns.
    loop.exec();
}

namespace {
QSize ScreenPixels() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const QScreen* s = QGuiApplication::primaryScreen()) return s->geometry().size();
    // With no GUI application or no screen, the callers get 15360 by 11520 twips.
    return {1024, 768};
}
}  // namespace

int ScreenWidthTwips() { return PixelsToTwips(ScreenPixels().width()); }
int ScreenHeightTwips() { return PixelsToTwips(ScreenPixels().height()); }

}  // namespace events
