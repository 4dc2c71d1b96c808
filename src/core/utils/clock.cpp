#include "core/utils/clock.h"

#include <qcoro/qcorotimer.h>

#include <QElapsedTimer>

#include <cmath>

namespace calyra {

namespace {

struct ClockState
{
    double scale = 1.0;
    qint64 offsetMs = 0;
    // Logical time is anchored when the scale changes, so changing it never moves "now" back.
    qint64 anchorLogicalMs = QDateTime::currentMSecsSinceEpoch();
    QElapsedTimer anchorReal;
    bool scaled = false;

    ClockState() { anchorReal.start(); }
};

ClockState &state()
{
    static ClockState s;
    return s;
}

} // namespace

qint64 Clock::nowMs()
{
    auto &s = state();
    if (!s.scaled)
        return QDateTime::currentMSecsSinceEpoch() + s.offsetMs;
    const auto elapsed = static_cast<double>(s.anchorReal.elapsed());
    return s.anchorLogicalMs + static_cast<qint64>(std::llround(elapsed / s.scale)) + s.offsetMs;
}

QDateTime Clock::now()
{
    return QDateTime::fromMSecsSinceEpoch(nowMs());
}

int Clock::realMs(Duration logical)
{
    const auto ms = static_cast<double>(logical.count()) * state().scale;
    return ms <= 0 ? 0 : static_cast<int>(std::ceil(ms));
}

QCoro::Task<> Clock::sleep(Duration logical)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    timer.start(realMs(logical));
    co_await timer;
}

QTimer *Clock::startTimer(QObject *parent, Duration logical, std::function<void()> onFire)
{
    auto *timer = new QTimer(parent);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, parent, std::move(onFire));
    timer->start(realMs(logical));
    return timer;
}

void Clock::setScale(double scale)
{
    auto &s = state();
    const qint64 now = nowMs() - s.offsetMs;
    s.scale = scale > 0 ? scale : 1.0;
    s.scaled = s.scale != 1.0;
    s.anchorLogicalMs = now;
    s.anchorReal.restart();
}

void Clock::advance(Duration logical)
{
    state().offsetMs += logical.count();
}

void Clock::reset()
{
    auto &s = state();
    s.scale = 1.0;
    s.scaled = false;
    s.offsetMs = 0;
    s.anchorLogicalMs = QDateTime::currentMSecsSinceEpoch();
    s.anchorReal.restart();
}

} // namespace calyra
