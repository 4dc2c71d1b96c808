/*
 * Hooks into the HTTP client's pipeline to handle bearer auth. onRequest skips auth routes, waits
 * for a non-forced refresh, then sets or strips the Authorization header. onError acts only on a
 * first 401 from a non-auth route. It forces a refresh, then repeats the request once, expires the
 * session, or marks the failure so no login redirect follows. Both hooks check servicesGone after
 * each await, because the settings or the refresh service can be destroyed while suspended.
 */
#include "core/api/auth_refresh_interceptor.h"

#include "core/api/http_client.h"
#include "core/api/url_origin.h"
#include "core/session/auth_refresh_service.h"
#include "core/settings/settings_repository.h"

namespace calyra {

namespace {

HttpFailure servicesGoneFailure(HttpRequest request)
{
    return HttpFailure(std::move(request), HttpFailure::Kind::Cancel, QStringLiteral("session services closed"));
}

} // namespace

AuthRefreshInterceptor::AuthRefreshInterceptor(SettingsRepository &settings, AuthRefreshService &refreshService,
                                               std::function<void()> onSessionExpired)
    : m_settings(&settings)
    , m_refreshService(&refreshService)
    , m_onSessionExpired(std::move(onSessionExpired))
{
}

// Matched on the path alone, so these routes are exempt on any host. A call to the refresh
// endpoint thus never waits for a refresh itself, nor retries on its own 401.
bool AuthRefreshInterceptor::isAuthRoute(const HttpRequest &request)
{
    const QString path = request.url().path();
    return path == QLatin1String("/api/auth/login") || path == QLatin1String("/api/auth/refresh")
        || path == QLatin1String("/api/auth/session") || path.startsWith(QLatin1String("/api/calyra/apps/v2/sso/"));
}

void AuthRefreshInterceptor::setAuthorization(HttpRequest &request) const
{
    const auto token = m_settings->authToken();
    // A whole URL given as the path may name another host: the token goes only where it came from.
    if (token && !token->isEmpty() && originOf(request.url()) == m_settings->tokenOrigin())
        request.setHeader("Authorization", "Bearer " + token->toUtf8());
    else
        request.removeHeader("Authorization");
}

QCoro::Task<HookResult> AuthRefreshInterceptor::onRequest(HttpRequest request, HttpClient &)
{
    if (isAuthRoute(request))
        co_return HookResult::next(std::move(request));
    if (servicesGone())
        co_return HookResult::reject(servicesGoneFailure(std::move(request)));
    // The result is ignored here; the header is set from whatever token the settings hold
    // afterwards.
    co_await m_refreshService->refresh(false);
    if (servicesGone())
        co_return HookResult::reject(servicesGoneFailure(std::move(request)));
    setAuthorization(request);
    co_return HookResult::next(std::move(request));
}

QCoro::Task<HookResult> AuthRefreshInterceptor::onError(HttpFailure failure, HttpClient &client)
{
    // The authRetry flag allows only one repeat: the repeated request carries the flag, so a
    // second 401 passes straight through.
    if (failure.statusCode() != 401 || failure.request().flag(extra::authRetry) || isAuthRoute(failure.request()))
        co_return HookResult::next(std::move(failure));
    if (servicesGone())
        co_return HookResult::next(std::move(failure));

    const AuthRefreshResult result = co_await m_refreshService->refresh(true);
    if (servicesGone())
        co_return HookResult::next(std::move(failure));
    switch (result) {
    case AuthRefreshResult::refreshed:
    case AuthRefreshResult::stillValid: {
        HttpRequest repeat = failure.request();
        repeat.setFlag(extra::authRetry, true);
        setAuthorization(repeat);
        std::optional<HttpResponse> response;
        std::optional<HttpFailure> repeatFailure;
        // A failed repeat is passed on in place of the original 401, so callers see the latest
        // failure.
        try {
            response = co_await client.fetch(std::move(repeat));
        } catch (const HttpFailure &f) {
            repeatFailure = f;
        }
        if (response)
            co_return HookResult::resolve(std::move(*response));
        co_return HookResult::next(std::move(*repeatFailure));
    }
    case AuthRefreshResult::invalid:
        co_await m_refreshService->expireSession();
        if (m_onSessionExpired)
            m_onSessionExpired();
        co_return HookResult::next(std::move(failure));
    case AuthRefreshResult::unavailable:
        // Flagged so that CalyraInterceptor's onError skips its auth-required callback for this
        // failure.
        failure.request().setFlag(extra::suppressLoginRedirect, true);
        co_return HookResult::next(std::move(failure));
    }
    // Reached only for a result outside the listed cases.
    co_return HookResult::next(std::move(failure));
}

} // namespace calyra
