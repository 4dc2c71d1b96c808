/*
 * Scripted cast session and service. Each session call is appended to `calls` and can be made to
 * fail with a CastError. connectTo() records the device and waits one event-loop turn, or until
 * releaseConnects(). It then either fails or opens a session that carries the current failure
 * flags and is remembered in `session`.
 */
#include "support/fake_cast.h"

#include "core/cast/cast_error.h"
#include "core/reactive/next_emission.h"
#include "core/utils/clock.h"

namespace calyra::test {

QCoro::Task<> FakeCastSession::loadMedia(CastMediaDescription media)
{
    loads << media;
    calls << QStringLiteral("load");
    // The load is recorded before the failure is thrown, so a failed load still shows in `loads`
    // and `calls`.
    if (failLoads)
        throw CastError(failure);
    co_return;
}

QCoro::Task<> FakeCastSession::play()
{
    return command(QStringLiteral("play"));
}

QCoro::Task<> FakeCastSession::pause()
{
    return command(QStringLiteral("pause"));
}

QCoro::Task<> FakeCastSession::seek(qint64 positionMs)
{
    return command(QStringLiteral("seek %1").arg(positionMs));
}

QCoro::Task<> FakeCastSession::stop()
{
    return command(QStringLiteral("stop"));
}

QCoro::Task<> FakeCastSession::disconnect()
{
    return command(QStringLiteral("disconnect"));
}

void FakeCastSession::report(CastSessionState state)
{
    current = state;
    Q_EMIT stateChanged(state);
}

QCoro::Task<> FakeCastSession::command(QString name)
{
    calls << name;
    if (failCommands)
        throw CastError(failure);
    co_return;
}

void FakeCastService::startDiscovery()
{
    ++discoveryStarts;
    if (discoveryFailure)
        throw CastError(*discoveryFailure);
}

QCoro::Task<std::unique_ptr<CastSession>> FakeCastService::connectTo(CastDevice device)
{
    connects << device;
    // Waiting for the signal lets a test keep connections pending; otherwise a zero sleep still
    // moves completion to a later turn.
    if (holdConnects)
        co_await nextEmission(this, &FakeCastService::connectsReleased);
    else
        co_await Clock::sleep(std::chrono::milliseconds(0));
    if (connectFailure)
        throw CastError(*connectFailure);
    auto opened = std::make_unique<FakeCastSession>();
    opened->failLoads = failSessionLoads;
    opened->failCommands = failSessionCommands;
    // Only a pointer is kept here, while the caller receives the session itself.
    session = opened.get();
    co_return std::move(opened);
}

} // namespace calyra::test
