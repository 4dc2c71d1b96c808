#pragma once

#include "core/api/http_client.h"
#include "core/api/http_client_provider.h"
#include "core/session/auth_refresh_service.h"
#include "core/session/session_state.h"
#include "support/fake_server.h"
#include "support/test_settings.h"

#include <memory>

namespace calyra::test {

// The server-access services wired as the application wires them, against a fake server.
struct ApiHarness
{
    ApiHarness();

    FakeServer server;
    TestSettings settings;
    std::unique_ptr<SessionState> session;
    std::unique_ptr<AuthRefreshService> refreshService;
    std::unique_ptr<HttpClientProvider> clients;

    [[nodiscard]] SettingsRepository &repo() { return *settings.repository; }
    [[nodiscard]] std::shared_ptr<HttpClient> client() { return clients->client(); }
    // Answers the refresh endpoint with a fresh pair named after `access`.
    void answerRefreshWith(const QString &access, const QString &refresh, int delayMs = 0);
};

} // namespace calyra::test
