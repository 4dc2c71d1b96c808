#pragma once

#include "core/audio/media_item.h"
#include "core/audio/playback_state.h"
#include "core/cast/cast_device.h"
#include "core/cast/cast_media.h"
#include "core/cast/cast_service.h"
#include "features/cast/google_cast_state.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

namespace calyra {

class CalyraAudioHandler;
class CastSession;
class HttpClientProvider;
class SettingsRepository;

// Hands the local queue to a Chromecast receiver, item by item, follows what the receiver
// reports, advances the cast queue when an item ends, and gives playback back to the local
// handler when casting stops. Never throws to its callers: failures end up in the state's error.
class GoogleCastController : public QObject
{
    Q_OBJECT
    /// Everything the screens show of the Chromecast side.
    Q_PROPERTY(calyra::GoogleCastState state READ state NOTIFY stateChanged)

public:
    // How long the receiver must stay idle before the next item is sent.
    static constexpr std::chrono::milliseconds kAutoAdvanceDelay{900};
    // How long the type detection waits for the stream's first bytes.
    static constexpr std::chrono::milliseconds kFirstChunkWait{2000};

    // Takes the service over; the handler, the settings and the clients outlive the controller.
    GoogleCastController(std::unique_ptr<CastService> service, CalyraAudioHandler &handler,
                         SettingsRepository &settings, HttpClientProvider &clients, QObject *parent = nullptr);
    ~GoogleCastController() override;

    [[nodiscard]] const GoogleCastState &state() const { return m_state; }

    void startDiscovery();
    // The devices found so far stay listed.
    void stopDiscovery();
    // Casts at once when the local handler has a current item.
    QCoro::Task<> connect(CastDevice device);
    // True when connected afterwards; false without a readable stored device.
    QCoro::Task<bool> reconnectLastDevice();
    // Sends the local queue, from its current item, to the receiver.
    QCoro::Task<> castCurrent();
    QCoro::Task<> play();
    QCoro::Task<> pause();
    QCoro::Task<> seek(std::chrono::milliseconds position);
    QCoro::Task<> skipToNext();
    QCoro::Task<> skipToPrevious();
    // Stops the receiver and resumes the local player at the receiver's position; stays connected.
    QCoro::Task<> stopCasting();
    // Closes the session and starts over; the remembered device stays offered.
    QCoro::Task<> disconnect();
    // Stops the timer and every subscription; the session is not closed.
    void dispose();

Q_SIGNALS:
    void stateChanged();

private:
    struct DeleteLater
    {
        void operator()(QObject *object) const { object->deleteLater(); }
    };
    using SessionPtr = std::unique_ptr<CastSession, DeleteLater>;
    struct DetectedType
    {
        CastMediaType type = CastMediaType::Mp4;
        QString contentType;
    };

    QCoro::Task<> castCurrentOrThrow();
    QCoro::Task<> loadQueueItem(int index);
    QCoro::Task<DetectedType> detectMediaType(QUrl url, CastHeaders headers);
    QCoro::Task<> advance(int delta);
    void onSessionState(CastSessionState state);
    void scheduleAutoAdvance();
    void cancelAutoAdvance();
    void cancelDiscoverySubscription();
    void cancelSessionSubscriptions();
    // The remembered device's name; none when nothing readable is stored.
    [[nodiscard]] std::optional<QString> storedDeviceName() const;
    void persistLastDevice(const CastDevice &device);
    void setState(GoogleCastState state);

    std::unique_ptr<CastService> m_service;
    CalyraAudioHandler &m_handler;
    SettingsRepository &m_settings;
    HttpClientProvider &m_clients;

    GoogleCastState m_state;
    SessionPtr m_session;
    QList<QMetaObject::Connection> m_discoverySubscription;
    QList<QMetaObject::Connection> m_sessionSubscriptions;
    QList<MediaItem> m_castQueue;
    int m_castIndex = 0;
    RepeatMode m_castRepeatMode = RepeatMode::None;
    bool m_queueArmed = false;
    QPointer<QTimer> m_autoAdvance;
    quint64 m_discoveryGeneration = 0;
    std::optional<qint64> m_pendingStartMs;
};

} // namespace calyra
