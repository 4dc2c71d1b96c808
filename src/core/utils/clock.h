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

    // How long a real timer must run for a logical duration.
    [[nodiscard]] static int realMs(Duration logical);

    // A pause on the logical clock.
    static QCoro::Task<> sleep(Duration logical);

    // A single-shot timer owned by `parent`, already started.
    static QTimer *startTimer(QObject *parent, Duration logical, std::function<void()> onFire);

    // Test hooks. scale 0.01 makes every logical second last 10 real ms.
    static void setScale(double scale);
    static void advance(Duration logical);
    static void reset();
};

} // namespace calyra
