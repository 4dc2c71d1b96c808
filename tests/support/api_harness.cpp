/*
 * Builds the server-access services against a local fake server: the server listens, its base URL
 * goes into the settings, and then the session, refresh service and client provider are built in
 * that order, each taking the ones before it.
 */
#include "support/api_harness.h"

#include "support/await.h"

#include <QJsonObject>

namespace calyra::test {

ApiHarness::ApiHarness()
{
    if (!server.listen())
        qFatal("fake server did not start");
    await(settings.repository->setServerUrl(server.baseUrl()));
    // The session reads the token through the repository when asked, and a change of server URL
    // drops its cached token.
    session = std::make_unique<SessionState>([this] { return settings.repository->authToken(); });
    QObject::connect(settings.repository.get(), &SettingsRepository::serverUrlChanged, session.get(),
                     &SessionState::invalidateAuthToken);
    refreshService = std::make_unique<AuthRefreshService>(*settings.repository,
                                                          [this] { session->invalidateAuthToken(); });
    clients = std::make_unique<HttpClientProvider>(*settings.repository, *refreshService, *session);
}

// Makes the refresh endpoint answer with this access and refresh pair and an expires_in of 3600,
// after delayMs.
void ApiHarness::answerRefreshWith(const QString &access, const QString &refresh, int delayMs)
{
    server.on("POST", QStringLiteral("/api/auth/refresh"),
              FakeResponse::json(QJsonObject{{QStringLiteral("access_token"), access},
                                             {QStringLiteral("refresh_token"), refresh},
                                             {QStringLiteral("expires_in"), 3600}})
                  .withDelay(delayMs));
}

} // namespace calyra::test
