/*
 * Keeps this device in a shared listening session. A 2 s poll timer reads the session and, unless
 * this device is host, drives the player to match it. syncPlaybackState pushes the local playback
 * state back, throttled by a single-shot deferred timer. Both directions share m_state and call
 * stillIn after every await, so an answer about a session that has ended, or reaching a disposed
 * controller, changes nothing. Driving the player opens an echo window so that its own changes are
 * not pushed back. A 404 or 405 in either direction ends the session and forgets the stored id.
 */
#include "features/tessel/cast_controller.h"

#include "core/api/http_failure.h"
#include "core/audio/calyra_audio_handler.h"
#include "core/settings/settings_repository.h"
#include "core/utils/clock.h"
#include "features/player/player.h"
#include "features/tessel/data/cast_repository.h"
#include "features/tessel/tessel_state_document.h"

#include <QPointer>

#include <cstdlib>

namespace calyra {

namespace {

bool isSessionGone(const std::optional<int> &status)
{
    // A missing status, from a failure that was not HTTP, never counts as a session that has gone.
    return status == 404 || status == 405;
}

// Not awaited by its caller; a store that cannot write keeps the id until the next start.
QCoro::Task<> forgetStoredSession(SettingsRepository *settings)
{
    try {
        co_await settings->setTesselSessionId(std::nullopt);
    } catch (...) {
    }
}

} // namespace

CastController::CastController(SettingsRepository &settings, CastRepository &repository, TrackFetcher fetchTrack,
                               Player &player, CalyraAudioHandler &handler, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_repository(repository)
    , m_fetchTrack(std::move(fetchTrack))
    , m_player(player)
    , m_handler(handler)
{
    // Single-shot: each start replaces the pending push, so a burst of changes leads to one push.
    m_deferredPush.setSingleShot(true);
    m_deferredPush.setTimerType(Qt::PreciseTimer);
    connect(&m_deferredPush, &QTimer::timeout, this, [this] { auto push = syncPlaybackState(); });

    connect(&m_pollTimer, &QTimer::timeout, this, [this] {
        // Not serialised: a slow answer does not hold back the next poll.
        if (m_state.isActive()) {
            auto polling = poll();
        }
    });

    // The stored session is resumed at construction, before any caller can act.
    auto restoring = restorePersistedSession();
}

CastController::~CastController() = default;

void CastController::dispose()
{
    m_disposed = true;
    m_deferredPush.stop();
    stopPolling();
}

QCoro::Task<> CastController::restorePersistedSession()
{
    // A missing or empty id means no session to resume, and no timer is started.
    const std::optional<QString> stored = m_settings.tesselSessionId();
    if (!stored || stored->isEmpty())
        co_return;
    QPointer<CastController> self(this);
    setState(m_state.copyWith({.sessionId = *stored}));
    startPolling();
    // Polled once before the first push, so the local state is built only after the remote state
    // has been applied.
    co_await poll();
    if (!self || m_disposed)
        co_return;
    co_await syncPlaybackState();
}

void CastController::startPolling()
{
    stopPolling();
    m_pollTimer.start(Clock::realMs(kPollInterval));
}

void CastController::stopPolling()
{
    m_pollTimer.stop();
}

QCoro::Task<> CastController::poll()
{
    // Copied before the await so that the answer is matched with the session it was asked for.
    const std::optional<QString> sessionId = m_state.sessionId;
    if (!sessionId || m_disposed)
        co_return;
    QPointer<CastController> self(this);

    std::optional<JsonValue> session;
    bool failed = false;
    std::optional<int> status;
    try {
        session = co_await m_repository.getSession(*sessionId);
    } catch (const HttpFailure &failure) {
        failed = true;
        status = failure.statusCode();
    } catch (...) {
        failed = true;
    }
    // An answer about a session that ended meanwhile changes nothing.
    if (!self || !stillIn(sessionId))
        co_return;
    if (failed) {
        // Only 404 or 405 end the session; other failures keep polling and show pollError.
        if (isSessionGone(status))
            handleSessionGone();
        else
            setState(m_state.copyWith({.error = pollError()}));
        co_return;
    }

    // Only the session's own answer can end it: a 404 met while following it (a stream the
    // player cannot open) is an ordinary failure.
    try {
        co_await applyRemoteState(session);
        if (!self || !stillIn(sessionId))
            co_return;
        const std::optional<QString> code = session ? tessel::readSessionCode(*session) : std::nullopt;
        const std::optional<QString> role = session ? tessel::readMyRole(*session) : std::nullopt;
        // copyWith ignores an unset field, so a document with no code or role keeps the values it
        // had before.
        setState(m_state.copyWith({.sessionCode = code, .role = role, .lastSession = session, .clearError = true}));
    } catch (...) {
        failed = true;
    }
    if (failed && self && stillIn(sessionId))
        setState(m_state.copyWith({.error = pollError()}));
}

QCoro::Task<> CastController::applyRemoteState(std::optional<JsonValue> session)
{
    if (!session)
        co_return;
    // Falls back to the role already known and then to an empty text. A document with no role is
    // treated as a follower unless this device was already host.
    const std::optional<QString> role = tessel::readMyRole(*session).value_or(m_state.role.value_or(QString()));
    // The host leads the session and never follows the server's copy of it.
    if (role == QLatin1String("host"))
        co_return;

    // A new session starts from nothing: without this, a signature or cached track from the last
    // session could stop or skew the first follow.
    if (m_state.sessionId != m_lastAppliedSessionId) {
        m_lastAppliedSessionId = m_state.sessionId;
        m_lastAppliedSignature.reset();
        m_trackCache.clear();
    }

    tessel::RemotePlayback remote = tessel::readRemotePlayback(*session);
    // A changed signature means new playback, which is followed in full; the same signature gets
    // only drift correction.
    if (remote.signature != m_lastAppliedSignature) {
        m_lastAppliedSignature = remote.signature;
        co_await followRemote(std::move(remote));
        co_return;
    }

    // Same playback as last applied: only a drift beyond the tolerance is corrected.
    if (!remote.positionSeconds)
        co_return;
    const qint64 target = tessel::wholeSeconds(*remote.positionSeconds);
    const qint64 local = m_handler.playbackState().updatePosition.count();
    // Compared in milliseconds. With a remote position of 125 s and a local one of 118000 ms, the
    // gap of 7000 is over 5000, so the player seeks to 125 s.
    if (std::llabs(target * 1000 - local) > kPositionToleranceMs) {
        suppressEchoes();
        co_await m_player.seek(std::chrono::seconds(target));
    }
}

QCoro::Task<> CastController::followRemote(tessel::RemotePlayback remote)
{
    QPointer<CastController> self(this);

    if (!remote.queueIds.isEmpty()) {
        QList<Track> tracks;
        for (const QString &id : std::as_const(remote.queueIds)) {
            std::optional<Track> track = co_await getOrFetchTrack(id);
            if (!self)
                co_return;
            // Tracks that could not be fetched are left out of the queue, and their positions are
            // skipped.
            if (track)
                tracks << std::move(*track);
        }
        qsizetype start = -1;
        if (remote.trackId) {
            for (qsizetype i = 0; i < tracks.size() && start < 0; ++i) {
                if (tracks[i].id() == *remote.trackId)
                    start = i;
            }
        }
        // When the current track was not fetched, or no track id was given, the queue is not
        // played. Position and modes below are applied all the same.
        if (start >= 0) {
            suppressEchoes();
            co_await m_player.playFromQueue(tracks, int(start));
            if (!self)
                co_return;
        }
    } else if (remote.trackId && !remote.trackId->isEmpty()) {
        const auto &current = m_handler.mediaItem();
        // The same item already loaded is not restarted, so a follower that is already on the
        // track keeps playing.
        if (!current || current->id != *remote.trackId) {
            std::optional<Track> track = co_await getOrFetchTrack(*remote.trackId);
            if (!self || !track)
                co_return;
            suppressEchoes();
            try {
                co_await m_player.playTrack(*track);
            } catch (...) {
            }
            if (!self)
                co_return;
        }
    }

    // Each step arms the echo window again, so the window runs 2 s from the last change made, not
    // the first.
    if (remote.positionSeconds) {
        suppressEchoes();
        co_await m_player.seek(std::chrono::seconds(tessel::wholeSeconds(*remote.positionSeconds)));
        if (!self)
            co_return;
    }
    if (remote.repeat) {
        suppressEchoes();
        co_await m_player.setRepeat(tessel::repeatModeFromText(*remote.repeat));
        if (!self)
            co_return;
    }
    if (remote.shuffle) {
        suppressEchoes();
        co_await m_player.setShuffle(*remote.shuffle);
        if (!self)
            co_return;
    }
    if (remote.isPlaying) {
        suppressEchoes();
        if (*remote.isPlaying)
            co_await m_player.play();
        else
            co_await m_player.pause();
    }
}

QCoro::Task<std::optional<Track>> CastController::getOrFetchTrack(QString trackId)
{
    // The cache holds only the current session's tracks, and it is cleared when the session
    // changes.
    if (const auto cached = m_trackCache.constFind(trackId); cached != m_trackCache.cend())
        co_return *cached;
    QPointer<CastController> self(this);
    std::optional<Track> track;
    try {
        // A failed fetch is not cached, so the next follow tries it again.
        track = co_await m_fetchTrack(trackId);
    } catch (...) {
        co_return std::nullopt;
    }
    if (self)
        m_trackCache.insert(trackId, *track);
    co_return track;
}

QCoro::Task<> CastController::syncPlaybackState()
{
    if (m_disposed || !m_state.isActive())
        co_return;
    const qint64 now = Clock::nowMs();
    // Inside the echo window the change is dropped. It is not deferred, so the player's own
    // reaction to remote state is never pushed back.
    if (now < m_suppressUntilMs)
        co_return;
    // For example, with a push at t=1000 and a change at t=1200, the push is deferred to 1750.
    // There 750 ≥ 500 lets it through, which is why the delay exceeds the throttle.
    if (now - m_lastPushMs < kPushThrottle.count()) {
        // Restarting cancels the one pending: the last change of a burst is the one pushed.
        m_deferredPush.start(Clock::realMs(kDeferredPush));
        co_return;
    }
    m_lastPushMs = now;

    const std::optional<QString> sessionId = m_state.sessionId;
    // Stored only after success, so a failed push is retried under the same version number.
    const qint64 version = m_state.stateVersion + 1;
    const QByteArray document = tessel::buildTesselState(m_handler.mediaItem(), m_handler.playbackState(),
                                                         m_handler.queue(), m_state.role);
    const QString deviceId = m_settings.getOrCreateTesselDeviceId();
    QPointer<CastController> self(this);

    bool failed = false;
    std::optional<int> status;
    try {
        co_await m_repository.updateSession(*sessionId, deviceId, document, version);
    } catch (const HttpFailure &failure) {
        failed = true;
        status = failure.statusCode();
    } catch (...) {
        failed = true;
    }
    if (!self || !stillIn(sessionId))
        co_return;
    if (!failed)
        setState(m_state.copyWith({.stateVersion = version, .clearError = true}));
    else if (isSessionGone(status))
        handleSessionGone();
    else
        setState(m_state.copyWith({.error = pushError()}));
}

void CastController::handleSessionGone()
{
    stopPolling();
    auto forgetting = forgetStoredSession(&m_settings);
    // A default state has no session id, so isActive turns false and the poll timer's callback
    // would do nothing even if the timer still ran.
    setState(CastState());
}

void CastController::suppressEchoes()
{
    // Extended from now on each call, never shortened.
    m_suppressUntilMs = Clock::nowMs() + kEchoSuppression.count();
}

void CastController::setState(CastState state)
{
    // Equal states emit nothing, so polls that change nothing do not redraw the page.
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

bool CastController::stillIn(const std::optional<QString> &sessionId) const
{
    // Disposal counts as leaving every session, so any answer that arrives after dispose() is
    // dropped.
    return !m_disposed && m_state.sessionId == sessionId;
}

} // namespace calyra
