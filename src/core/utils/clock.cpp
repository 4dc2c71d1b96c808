#include "core/utils/clock.h"

#include <qcoro/qcorotimer.h>

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>

#include <cmath>
#include <limits>

namespace calyra {

namespace {

struct ClockState
{
    double scale = 1.0;
    qint64 offsetMs = 0;
    // Logical time is anchored when the scale changes, so changing it never moves "now" back.
    qint64 anchorLogicalMs = QDateTime::currentMSecsSinceEpoch();
    // The same for the monotonic line that sleeps and timers count on: unlike "now" it does not
    // follow the wall clock, so setting the system time neither stretches nor cuts a wait.
    qint64 anchorSteadyMs = 0;
    QElapsedTimer anchorReal;
    bool scaled = false;

    ClockState() { anchorReal.start(); }
};

ClockState &state()
{
    static ClockState s;
    return s;
}

qint64 logicalElapsedMs(const ClockState &s)
{
    const qint64 elapsed = s.anchorReal.elapsed();
    return s.scaled ? static_cast<qint64>(std::llround(static_cast<double>(elapsed) / s.scale)) : elapsed;
}

qint64 steadyMs()
{
    const auto &s = state();
    return s.anchorSteadyMs + logicalElapsedMs(s) + s.offsetMs;
}

qint64 deadlineAfter(Clock::Duration logical)
{
    const qint64 now = steadyMs();
    const qint64 wait = std::max<qint64>(0, logical.count());
    return wait > std::numeric_limits<qint64>::max() - now ? std::numeric_limits<qint64>::max() : now + wait;
}

// A QTimer takes an int of milliseconds: a longer wait runs as a chain of timers, each of them
// checking the deadline again when it fires.
int realIntervalMs(qint64 logicalMs)
{
    if (logicalMs <= 0)
        return 0;
    const double ms = std::ceil(static_cast<double>(logicalMs) * state().scale);
    return ms >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(ms);
}

void armUntil(QTimer *timer, qint64 deadline)
{
    timer->start(realIntervalMs(deadline - steadyMs()));
}

// Pending sleeps and timers with their deadlines, so that moving the clock moves them too.
struct Pending
{
    QMutex mutex;
    QHash<QTimer *, qint64> deadlines;
};

Pending &pending()
{
    static Pending p;
    return p;
}

void track(QTimer *timer, qint64 deadline)
{
    {
        QMutexLocker lock(&pending().mutex);
        pending().deadlines.insert(timer, deadline);
    }
    QObject::connect(timer, &QObject::destroyed, [timer] {
        QMutexLocker lock(&pending().mutex);
        pending().deadlines.remove(timer);
    });
}

void rearmPending()
{
    QMutexLocker lock(&pending().mutex);
    for (auto it = pending().deadlines.cbegin(); it != pending().deadlines.cend(); ++it) {
        QTimer *timer = it.key();
        const qint64 deadline = it.value();
        QMetaObject::invokeMethod(timer, [timer, deadline] {
            if (timer->isActive())
                armUntil(timer, deadline);
        });
    }
}

} // namespace

qint64 Clock::nowMs()
{
    auto &s = state();
    if (!s.scaled)
        return QDateTime::currentMSecsSinceEpoch() + s.offsetMs;
    return s.anchorLogicalMs + logicalElapsedMs(s) + s.offsetMs;
}

QDateTime Clock::now()
{
    return QDateTime::fromMSecsSinceEpoch(nowMs());
}

int Clock::realMs(Duration logical)
{
    return realIntervalMs(logical.count());
}

QCoro::Task<> Clock::sleep(Duration logical)
{
    const qint64 deadline = deadlineAfter(logical);
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    track(&timer, deadline);
    do {
        armUntil(&timer, deadline);
        co_await timer;
    } while (steadyMs() < deadline);
}

QTimer *Clock::startTimer(QObject *parent, Duration logical, std::function<void()> onFire)
{
    const qint64 deadline = deadlineAfter(logical);
    auto *timer = new QTimer(parent);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    track(timer, deadline);
    QObject::connect(timer, &QTimer::timeout, parent, [timer, deadline, onFire = std::move(onFire)] {
        if (steadyMs() < deadline) {
            armUntil(timer, deadline);
            return;
        }
        onFire();
    });
    armUntil(timer, deadline);
    return timer;
}

void Clock::setScale(double scale)
{
    auto &s = state();
    const qint64 now = nowMs() - s.offsetMs;
    const qint64 steady = steadyMs() - s.offsetMs;
    s.scale = scale > 0 ? scale : 1.0;
    s.scaled = s.scale != 1.0;
    s.anchorLogicalMs = now;
    s.anchorSteadyMs = steady;
    s.anchorReal.restart();
    rearmPending();
}

void Clock::advance(Duration logical)
{
    state().offsetMs += logical.count();
    rearmPending();
}

void Clock::reset()
{
    auto &s = state();
    // The monotonic line keeps what the offset added: it never runs backwards.
    s.anchorSteadyMs = steadyMs();
    s.scale = 1.0;
    s.scaled = false;
    s.offsetMs = 0;
    s.anchorLogicalMs = QDateTime::currentMSecsSinceEpoch();
    s.anchorReal.restart();
    rearmPending();
}

} // namespace calyra
