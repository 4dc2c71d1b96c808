#include "app/frame_log.h"

#include <QLoggingCategory>
#include <QQuickWindow>

#include <ctime>
#include <memory>

namespace calyra {

namespace {

Q_LOGGING_CATEGORY(lcFrames, "calyra.frames", QtWarningMsg)

} // namespace

// CLOCK_MONOTONIC, the clock a benchmark script reads too, so frames line up with its own events.
double FrameLog::monotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

QPointer<QQuickWindow> FrameLog::s_window;

void FrameLog::attach(QQuickWindow *window)
{
    if (!lcFrames().isInfoEnabled() || !window)
        return;
    s_window = window;
    // Emitted on the render thread when there is one; only that thread touches `last`.
    auto last = std::make_shared<double>(0.0);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [last] {
            const double now = monotonicMs();
            qCInfo(lcFrames, "frame at %.3f interval %.3f", now, *last > 0 ? now - *last : 0.0);
            *last = now;
        },
        Qt::DirectConnection);
}

void FrameLog::markDrawn(const QString &screen)
{
    if (!lcFrames().isInfoEnabled() || !s_window)
        return;
    QObject::connect(
        s_window.data(), &QQuickWindow::frameSwapped, s_window.data(),
        [screen] { qCInfo(lcFrames, "drawn %s at %.3f", qUtf8Printable(screen), monotonicMs()); },
        Qt::ConnectionType(Qt::DirectConnection | Qt::SingleShotConnection));
    s_window->update();
}

} // namespace calyra
