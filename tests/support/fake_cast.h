#pragma once

#include "core/cast/cast_service.h"
#include "core/cast/cast_session.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <optional>

namespace calyra::test {

// A receiver that records what it is asked and reports what the test says.
class FakeCastSession : public CastSession
{
    Q_OBJECT

public:
    using CastSession::CastSession;

    static inline const QString failure = QStringLiteral("boom");

    CastSessionState current = CastSessionState::Connected;
    QList<CastMediaDescription> loads;
    // "load", "play", "pause", "seek <ms>", "stop", "disconnect", in order.
    QStringList calls;
    // Loads, and the transport commands, fail with `failure`.
    bool failLoads = false;
    bool failCommands = false;

    [[nodiscard]] CastSessionState state() const override { return current; }
    [[nodiscard]] qint64 positionMs() const override { return 0; }

    QCoro::Task<> loadMedia(CastMediaDescription media) override;
    QCoro::Task<> play() override;
    QCoro::Task<> pause() override;
    QCoro::Task<> seek(qint64 positionMs) override;
    QCoro::Task<> stop() override;
    QCoro::Task<> disconnect() override;

    void report(CastSessionState state);

private:
    QCoro::Task<> command(QString name);
};

// Discovery and connection as the test scripts them. Connecting takes one turn of the event
// loop, as a real connection never completes at once.
class FakeCastService : public CastService
{
    Q_OBJECT

public:
    using CastService::CastService;

    std::optional<QString> discoveryFailure;
    std::optional<QString> connectFailure;
    int discoveryStarts = 0;
    int discoveryStops = 0;
    QList<CastDevice> connects;
    // The last session opened, while it exists.
    QPointer<FakeCastSession> session;
    // Given to the sessions opened from now on.
    bool failSessionLoads = false;
    bool failSessionCommands = false;
    // Connections wait for releaseConnects() while set.
    bool holdConnects = false;

    void startDiscovery() override;
    void stopDiscovery() override { ++discoveryStops; }
    QCoro::Task<std::unique_ptr<CastSession>> connectTo(CastDevice device) override;

    void announce(const CastDeviceList &devices) { Q_EMIT devicesChanged(devices); }
    void fail(const QString &error) { Q_EMIT discoveryFailed(error); }
    void finish() { Q_EMIT discoveryFinished(); }
    void releaseConnects()
    {
        holdConnects = false;
        Q_EMIT connectsReleased();
    }

Q_SIGNALS:
    void connectsReleased();
};

} // namespace calyra::test
