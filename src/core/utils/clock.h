#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

namespace calyra {

// The one source of "now", pauses and timers for the logic. Tests speed it up
// (setScale) or move it (advance) so that long waits run in milliseconds while
// the rules that use them stay unchanged.
class Clock
{
public:
    using Duration = std::chrono::milliseconds;

    // Milliseconds since the Unix epoch, on the logical clock.
    [[nodiscard]] static qint64 nowMs();
    [[nodiscard]] static QDateTime now();

    // How long a real timer must run for a logical duration, within what a QTimer accepts
    // (0 to about 24.8 days). Longer waits belong to sleep() and startTimer(), which chain.
    [[nodiscard]] static int realMs(Duration logical);

    // A pause on the logical clock, of any length.
    static QCoro::Task<> sleep(Duration logical);

    // A single-shot timer owned by `parent`, already started, of any length: it stays active
    // until it fires. Stop or delete it to cancel.
    static QTimer *startTimer(QObject *parent, Duration logical, std::function<void()> onFire);

    // Test hooks. scale 0.01 makes every logical second last 10 real ms. Pending sleeps and
    // timers follow both: advancing past their end makes them fire.
    static void setScale(double scale);
    static void advance(Duration logical);
    static void reset();
};

} // namespace calyra
