#pragma once

#include "core/models/track.h"
#include "features/tessel/cast_state.h"

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace calyra {

class CalyraAudioHandler;
class CastRepository;
class Player;
class SettingsRepository;
namespace tessel {
struct RemotePlayback;
}

// Takes part in the shared listening session whose id is stored in the settings: polls the
// session, makes the local player follow it unless this device hosts it, and pushes the local
// playback state. Never throws to its callers: failures end up in the state's error.
class CastController : public QObject
{
    Q_OBJECT
    /// The session this device takes part in, as last known.
    Q_PROPERTY(calyra::CastState state READ state NOTIFY stateChanged)

public:
    using TrackFetcher = std::function<QCoro::Task<Track>(QString trackId)>;

    static constexpr std::chrono::milliseconds kPollInterval{2000};
    static constexpr std::chrono::milliseconds kPushThrottle{500};
    static constexpr std::chrono::milliseconds kDeferredPush{550};
    static constexpr std::chrono::milliseconds kEchoSuppression{2000};
    static constexpr qint64 kPositionToleranceMs = 5000;

    [[nodiscard]] static QString pollError() { return tr("Lecture de session TESSEL échouée"); }
    [[nodiscard]] static QString pushError() { return tr("Synchronisation TESSEL échouée"); }

    // Starts at once: a stored session id starts polling and the first poll.
    CastController(SettingsRepository &settings, CastRepository &repository, TrackFetcher fetchTrack, Player &player,
                   CalyraAudioHandler &handler, QObject *parent = nullptr);
    ~CastController() override;

    [[nodiscard]] const CastState &state() const { return m_state; }

    QCoro::Task<> poll();
    // Pushes the handler's playback state, at most once per 500 ms: a change inside that time is
    // pushed 550 ms after the last one. Skipped for 2 s after the player was driven from remote state.
    QCoro::Task<> syncPlaybackState();
    // Stops every timer; nothing is polled or pushed afterwards.
    void dispose();

Q_SIGNALS:
    void stateChanged();

private:
    QCoro::Task<> restorePersistedSession();
    void startPolling();
    void stopPolling();
    QCoro::Task<> applyRemoteState(std::optional<JsonValue> session);
    QCoro::Task<> followRemote(tessel::RemotePlayback remote);
    QCoro::Task<std::optional<Track>> getOrFetchTrack(QString trackId);
    void handleSessionGone();
    void suppressEchoes();
    void setState(CastState state);
    // True when the session `sessionId` is still the one in force.
    [[nodiscard]] bool stillIn(const std::optional<QString> &sessionId) const;

    SettingsRepository &m_settings;
    CastRepository &m_repository;
    TrackFetcher m_fetchTrack;
    Player &m_player;
    CalyraAudioHandler &m_handler;

    CastState m_state;
    qint64 m_lastPushMs = 0;
    qint64 m_suppressUntilMs = 0;
    QTimer m_deferredPush;
    QTimer m_pollTimer;
    QHash<QString, Track> m_trackCache;
    std::optional<QString> m_lastAppliedSessionId;
    std::optional<QString> m_lastAppliedSignature;
    bool m_disposed = false;
};

} // namespace calyra
