/*
 * Schedules one token refresh ahead of the stored expiry and acts on its outcome. rebuild runs at
 * construction and on every authTokenInvalidated: it bumps the generation, drops any timer and
 * schedules a new one only when the access token, refresh token and expiry are all present. When
 * the timer fires, fire awaits refresh(true) and ignores the answer if a newer rebuild ran
 * meanwhile or the object is gone. An invalid answer expires the session and requires a new
 * sign-in. An unavailable answer schedules a retry.
 */
#include "core/session/session_keep_alive.h"

#include "core/session/auth_refresh_service.h"
#include "core/session/session_state.h"
#include "core/settings/settings_repository.h"
#include "core/utils/clock.h"

namespace calyra {

using namespace std::chrono;

SessionKeepAlive::SessionKeepAlive(SettingsRepository &settings, SessionState &session,
                                   AuthRefreshService &refreshService, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_session(session)
    , m_refreshService(refreshService)
{
    connect(&m_session, &SessionState::authTokenInvalidated, this, &SessionKeepAlive::rebuild);
    rebuild();
}

void SessionKeepAlive::rebuild()
{
    // Bumped first, so a fire() still awaiting its refresh sees a different generation and drops
    // its answer.
    ++m_generation;
    dropTimer();

    const auto &token = m_session.authToken();
    const auto refreshToken = m_settings.refreshToken();
    const auto expiresAt = m_settings.tokenExpiresAt();
    // With anything missing, no timer is scheduled. The old one was already dropped, so keep-alive
    // stops until the next rebuild.
    if (!token || token->isEmpty() || !refreshToken || refreshToken->isEmpty() || !expiresAt)
        return;

    // The stored expiry may be any integer: no arithmetic on it that could overflow.
    const qint64 expiry = expiresAt->toMSecsSinceEpoch();
    const qint64 due = Clock::nowMs() + duration_cast<milliseconds>(AuthRefreshService::earlyRefreshMargin).count();
    // The subtraction only runs when expiry is later than due, so the delay is never negative. For
    // example, expiry 100 000 and due 40 000 give 60 000 ms, while an expiry already inside the
    // margin gives 0, a refresh at once.
    schedule(milliseconds(expiry <= due ? 0 : expiry - due));
}

// Stopped at once: a timer only scheduled for deletion could still fire, and would force one
// refresh more.
void SessionKeepAlive::dropTimer()
{
    if (!m_timer)
        return;
    m_timer->stop();
    m_timer->deleteLater();
    m_timer = nullptr;
}

void SessionKeepAlive::schedule(milliseconds delay)
{
    dropTimer();
    // The timer carries the generation of the rebuild that created it.
    const quint64 generation = m_generation;
    m_timer = Clock::startTimer(this, delay, [this, generation] { fire(generation); });
}

QCoro::Task<> SessionKeepAlive::fire(quint64 generation)
{
    // Detects the object being destroyed while the refresh is awaited.
    QPointer<SessionKeepAlive> self(this);
    const AuthRefreshResult result = co_await m_refreshService.refresh(true);
    if (!self || generation != m_generation)
        co_return;
    switch (result) {
    case AuthRefreshResult::invalid:
        co_await m_refreshService.expireSession();
        // expireSession is awaited too, so the object may be gone by now.
        if (self)
            m_session.setRequireLogin(true);
        break;
    case AuthRefreshResult::unavailable:
        // m_generation is unchanged here, so the retry's fire still counts as current.
        schedule(duration_cast<milliseconds>(AuthRefreshService::keepAliveRetryDelay));
        break;
    case AuthRefreshResult::refreshed:
    case AuthRefreshResult::stillValid:
        break;
    }
}

} // namespace calyra
