/*
 * Wraps the two single sign-on calls on a shared HTTP client. start sends the state, plus the
 * platform when one is given, and reads the authorisation address. getTokens asks the status path
 * about the same state and parses a token pair.
 */
#include "features/auth/data/sso_repository.h"

#include "core/api/http_client.h"
#include "features/auth/data/sso_answers.h"

namespace calyra {

namespace {

const QString startPath = QStringLiteral("/api/calyra/apps/v2/sso/start");
const QString statusPath = QStringLiteral("/api/calyra/apps/v2/sso/status");

} // namespace

SsoRepository::SsoRepository(std::shared_ptr<HttpClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<std::optional<QString>> SsoRepository::start(QString state, QString platform)
{
    // Copied into the coroutine frame before the await, so nothing after it reads the repository's
    // members.
    std::shared_ptr<HttpClient> client = m_client;
    QList<QPair<QString, QString>> query{{QStringLiteral("state"), state}};
    // An empty platform is left out of the query.
    if (!platform.isEmpty())
        query.append({QStringLiteral("platform"), platform});
    const HttpResponse response = co_await client->get(startPath, query);
    co_return readAuthorizeUrl(response.data);
}

QCoro::Task<std::optional<AuthSessionTokens>> SsoRepository::getTokens(QString state)
{
    std::shared_ptr<HttpClient> client = m_client;
    const QList<QPair<QString, QString>> query{{QStringLiteral("state"), state}};
    const HttpResponse response = co_await client->get(statusPath, query);
    co_return AuthSessionTokens::fromJson(response.data);
}

} // namespace calyra
