/*
 * Builds the shared API client lazily from the current settings and caches it until invalidate
 * drops it. Each build installs the auth-refresh, retry and application-envelope interceptors in
 * that order. Every phase of the chain therefore visits them in that order.
 */
#include "core/api/http_client_provider.h"

#include "core/api/auth_refresh_interceptor.h"
#include "core/api/base_url.h"
#include "core/api/calyra_interceptor.h"
#include "core/api/http_client.h"
#include "core/api/retry_interceptor.h"
#include "core/session/session_state.h"
#include "core/settings/settings_repository.h"

#include <QPointer>

namespace calyra {

HttpClientProvider::HttpClientProvider(SettingsRepository &settings, AuthRefreshService &refreshService,
                                       SessionState &session, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_refreshService(refreshService)
    , m_session(session)
{
}

HttpClientProvider::~HttpClientProvider() = default;

std::shared_ptr<HttpClient> HttpClientProvider::client()
{
    if (!m_client)
        m_client = build();
    return m_client;
}

void HttpClientProvider::invalidate()
{
    // Clients still held by running requests live on; only the cache is cleared, so the next
    // client() call builds a new one.
    m_client.reset();
    Q_EMIT invalidated();
}

std::shared_ptr<HttpClient> HttpClientProvider::build()
{
    auto client = HttpClient::create({.baseUrl = normalizeBaseUrl(m_settings.serverUrl())});
    // The callback can fire after the session object is gone; QPointer makes that case a no-op
    // instead of a dangling call.
    QPointer<SessionState> session(&m_session);
    const auto requireLogin = [session] {
        if (session)
            session->setRequireLogin(true);
    };
    client->addInterceptor(std::make_unique<AuthRefreshInterceptor>(m_settings, m_refreshService, requireLogin));
    client->addInterceptor(std::make_unique<RetryInterceptor>());
    // The envelope interceptor's callback ignores the exception it receives and only raises the
    // require-login flag.
    client->addInterceptor(
        std::make_unique<CalyraInterceptor>([requireLogin](const ApiException &) { requireLogin(); }));
    return client;
}

} // namespace calyra
