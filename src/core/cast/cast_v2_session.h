#pragma once

#include "core/cast/cast_device.h"
#include "core/cast/cast_media.h"
#include "core/cast/cast_session.h"
#include "core/utils/clock.h"

#include <QJsonObject>
#include <QPointer>

#include <functional>
#include <memory>

class QTimer;

namespace calyra {

class CastChannel;
struct CastInbound;
class JsonValue;

// A session with the Default Media Receiver of one device over Cast v2.
class CastV2Session final : public CastSession
{
    Q_OBJECT
public:
    using ProxyFactory = std::function<std::unique_ptr<CastMediaProxy>()>;

    static constexpr Clock::Duration requestTimeout{10'000};
    static constexpr Clock::Duration launchTimeout{20'000};
    static constexpr Clock::Duration firstStatusTimeout{15'000};
    static constexpr Clock::Duration positionTick{1'000};

    // Connects to `device`, then reuses its running media receiver or launches it. Throws
    // CastError when the device cannot be reached within 10 s or refuses the receiver. The
    // proxy is made on the first load, on the address facing the device.
    static QCoro::Task<std::unique_ptr<CastV2Session>>
    open(CastDevice device, std::unique_ptr<CastMediaTransformer> transformer, ProxyFactory proxyFactory);
    ~CastV2Session() override;

    [[nodiscard]] CastSessionState state() const override { return m_state; }
    [[nodiscard]] qint64 positionMs() const override;
    // Last duration the receiver reported; 0 when none.
    [[nodiscard]] qint64 durationMs() const { return m_durationMs; }
    [[nodiscard]] const CastDevice &device() const { return m_device; }

    QCoro::Task<> loadMedia(CastMediaDescription media) override;
    QCoro::Task<> play() override;
    QCoro::Task<> pause() override;
    QCoro::Task<> seek(qint64 positionMs) override;
    QCoro::Task<> stop() override;
    QCoro::Task<> disconnect() override;

private:
    CastV2Session(CastDevice device, std::unique_ptr<CastMediaTransformer> transformer, ProxyFactory proxyFactory);

    QCoro::Task<> start();
    QCoro::Task<> mediaRequest(QJsonObject payload, Clock::Duration timeout);
    [[nodiscard]] qint64 requireMediaSession() const;
    CastMediaProxy &ensureProxy();
    void dropProxy();

    void onMessage(const CastInbound &message);
    void onReceiverStatus(const JsonValue &status);
    void applyMediaStatus(const JsonValue &statuses);
    void setState(CastSessionState state);
    void updatePositionTicker();
    void lose(const QString &reason);

    CastDevice m_device;
    std::unique_ptr<CastMediaTransformer> m_transformer;
    ProxyFactory m_proxyFactory;
    std::unique_ptr<CastMediaProxy> m_proxy;
    CastChannel *m_channel = nullptr;

    QString m_transportId;
    QString m_appSessionId;
    qint64 m_mediaSessionId = 0;
    CastSessionState m_state = CastSessionState::Connecting;
    bool m_loadInFlight = false;

    // Position as last reported, and when, on the logical clock.
    qint64 m_anchorPositionMs = 0;
    qint64 m_anchorAtMs = 0;
    double m_playbackRate = 1.0;
    qint64 m_durationMs = 0;
    QPointer<QTimer> m_positionTicker;
};

} // namespace calyra
