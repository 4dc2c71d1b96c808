#pragma once

#include "core/cast/cast_media.h"

#include <QObject>

#include <qcoro/qcorotask.h>

namespace calyra {

enum class CastSessionState { Idle, Connecting, Connected, Loading, Playing, Paused, Buffering, Disconnected };

// An open session with one receiver. Operations throw CastError on failure.
class CastSession : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] virtual CastSessionState state() const = 0;
    // Last reported position, moved on while playing by the time since that report.
    [[nodiscard]] virtual qint64 positionMs() const = 0;

    // Returns at once, doing nothing, while an earlier load is still in flight.
    virtual QCoro::Task<> loadMedia(CastMediaDescription media) = 0;
    virtual QCoro::Task<> play() = 0;
    virtual QCoro::Task<> pause() = 0;
    virtual QCoro::Task<> seek(qint64 positionMs) = 0;
    // Stops the media on the receiver; the session stays open.
    virtual QCoro::Task<> stop() = 0;
    virtual QCoro::Task<> disconnect() = 0;

Q_SIGNALS:
    void stateChanged(calyra::CastSessionState state);
    void positionChanged(qint64 positionMs);
    void durationChanged(qint64 durationMs);
};

} // namespace calyra
