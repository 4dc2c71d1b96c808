/*
 * Exchanges the stored refresh token for a new token pair from the configured server. refresh()
 * joins the RefreshFlight already running or starts run(); run() awaits performRefresh(), clears
 * m_inFlight, stores the result and signals every waiter. performRefresh() skips the request while
 * the token is valid beyond the margin; otherwise it posts the token, stores the new pair and
 * calls the change callback. expireSession() clears the stored session and calls the same
 * callback.
 */
#include "core/session/auth_refresh_service.h"

#include "core/api/http_client.h"
#include "core/api/http_failure.h"
#include "core/reactive/next_emission.h"
#include "core/session/auth_session_tokens.h"
#include "core/settings/settings_repository.h"
#include "core/utils/clock.h"

#include <QJsonObject>
#include <QPointer>

#include <optional>

namespace calyra {

// The refresh under way, awaited by every caller that arrives while it runs.
class RefreshFlight : public QObject
{
    Q_OBJECT
public:
    // Empty until the exchange ends; a caller that arrives after that reads it without waiting.
    std::optional<AuthRefreshResult> result;
Q_SIGNALS:
    void finished();
};

namespace {

// Kept out of the coroutines: g++ 12 miscompiles some initialisers inside coroutine bodies.
QJsonObject refreshBody(const QString &refreshToken)
{
    return QJsonObject{{QStringLiteral("refresh_token"), refreshToken}};
}

} // namespace

QString normalizedBaseUrl(const QString &url)
{
    QString base = url.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (!base.startsWith(QLatin1String("http://")) && !base.startsWith(QLatin1String("https://")))
        base.prepend(QLatin1String("https://"));
    return base;
}

// The client has no base URL: each request names a full URL built from the server setting at call
// time.
AuthRefreshService::AuthRefreshService(SettingsRepository &settings, std::function<void()> onTokensChanged,
                                       QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_onTokensChanged(std::move(onTokensChanged))
    , m_client(HttpClient::create({.baseUrl = {},
                                   .connectTimeout = std::chrono::seconds(8),
                                   .receiveTimeout = std::chrono::seconds(15),
                                   .headers = {{"Accept", "application/json"}},
                                   // The refresh token must not be handed on, not even within the server.
                                   .followRedirects = false}))
{
}

AuthRefreshService::~AuthRefreshService() = default;

QCoro::Task<AuthRefreshResult> AuthRefreshService::refresh(bool force)
{
    // Because callers join the running flight, a forced call that arrives during an unforced
    // refresh gets the unforced result.
    auto flight = m_inFlight;
    if (!flight) {
        flight = m_inFlight = std::make_shared<RefreshFlight>();
        // Detached: every caller waits on the flight. It may finish before returning here.
        run(flight, force);
    }
    // run() may already have set the result before returning, and waiting for finished then would
    // never end.
    if (!flight->result)
        co_await nextEmission(flight.get(), &RefreshFlight::finished);
    co_return *flight->result;
}

QCoro::Task<> AuthRefreshService::run(std::shared_ptr<RefreshFlight> flight, bool force)
{
    QPointer<AuthRefreshService> self(this);
    const AuthRefreshResult result = co_await performRefresh(force);
    // The flight is kept alive by the callers' shared_ptr, so its result and signal still reach
    // them even if the service is gone.
    if (self && m_inFlight == flight)
        m_inFlight.reset();
    flight->result = result;
    Q_EMIT flight->finished();
}

QCoro::Task<AuthRefreshResult> AuthRefreshService::performRefresh(bool force)
{
    const auto refreshToken = m_settings.refreshToken();
    if (!refreshToken || refreshToken->isEmpty())
        co_return AuthRefreshResult::invalid;

    const auto expiresAt = m_settings.tokenExpiresAt();
    // With the 45 s margin, a token expiring in 60 s counts as still valid, while one expiring in
    // 30 s is refreshed.
    if (!force && expiresAt
        && expiresAt->toMSecsSinceEpoch() > Clock::nowMs() + std::chrono::milliseconds(earlyRefreshMargin).count()) {
        co_return AuthRefreshResult::stillValid;
    }

    QPointer<AuthRefreshService> self(this);
    auto client = m_client;
    const QString base = normalizedBaseUrl(m_settings.serverUrl());
    const QString url = base + QStringLiteral("/api/auth/refresh");
    std::optional<HttpResponse> response;
    std::optional<int> failedStatus;
    bool failed = false;
    try {
        response = co_await client->post(url, refreshBody(*refreshToken));
    } catch (const HttpFailure &failure) {
        failed = true;
        failedStatus = failure.statusCode();
    } catch (...) {
        failed = true;
    }
    if (failed) {
        // A 400 or 401 means the server refused the token; any other status, or none at all (a
        // time-out, for example), counts as unavailable.
        if (failedStatus == 400 || failedStatus == 401)
            co_return AuthRefreshResult::invalid;
        co_return AuthRefreshResult::unavailable;
    }
    if (!self)
        co_return AuthRefreshResult::unavailable;

    const auto tokens = AuthSessionTokens::fromJson(response->data);
    if (!tokens)
        co_return AuthRefreshResult::invalid;
    try {
        // When the answer has no new refresh token, the current one is stored again, along with
        // the normalised base.
        co_await m_settings.setAuthSession(tokens->accessToken, tokens->expiresIn,
                                           tokens->refreshToken ? tokens->refreshToken : refreshToken, base);
    } catch (...) {
        // The new pair is in memory for this run even when it could not be persisted.
    }
    // The service was destroyed during the await, so the callback is skipped, but the exchange
    // itself succeeded.
    if (!self)
        co_return AuthRefreshResult::refreshed;
    if (m_onTokensChanged)
        m_onTokensChanged();
    co_return AuthRefreshResult::refreshed;
}

QCoro::Task<> AuthRefreshService::expireSession()
{
    QPointer<AuthRefreshService> self(this);
    try {
        co_await m_settings.clearAuthSession();
    } catch (...) {
        // Removed from memory already; a failed persistence must not keep the session alive.
    }
    if (self && m_onTokensChanged)
        m_onTokensChanged();
}

} // namespace calyra

#include "auth_refresh_service.moc"
