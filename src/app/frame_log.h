#pragma once

#include <QPointer>
#include <QString>

class QQuickWindow;

namespace calyra {

// Frame timing for the benchmarks, under the logging category calyra.frames (off by default).
// Each frame the window puts on screen logs its time on the monotonic clock and the interval
// since the one before; a screen that has just shown its data asks for "drawn <screen>" to be
// logged with the next frame, which is the first one holding that data.
//
// While the category is off, nothing is connected and marks return at once.
class FrameLog
{
public:
    // Logs the window's frames from now on; the window marks are drawn in.
    static void attach(QQuickWindow *window);
    static void markDrawn(const QString &screen);
    // Now on CLOCK_MONOTONIC, in ms: the clock the frames are logged on.
    static double monotonicMs();

private:
    static QPointer<QQuickWindow> s_window;
};

} // namespace calyra
