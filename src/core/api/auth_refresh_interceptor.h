#pragma once

#include "core/api/interceptor.h"

#include <QPointer>

#include <functional>

namespace calyra {

class AuthRefreshService;
class SettingsRepository;

// Puts the bearer token on each request (refreshing first when it is about to expire) and,
// on a 401, refreshes once and repeats the request.
class AuthRefreshInterceptor : public Interceptor
{
public:
    AuthRefreshInterceptor(SettingsRepository &settings, AuthRefreshService &refreshService,
                           std::function<void()> onSessionExpired);

    QCoro::Task<HookResult> onRequest(HttpRequest request, HttpClient &client) override;
    QCoro::Task<HookResult> onError(HttpFailure failure, HttpClient &client) override;

    [[nodiscard]] static bool isAuthRoute(const HttpRequest &request);

private:
    // The client keeps itself alive while a request runs, so a repeat can outlive the services
    // it was built from (the window closing during a retry pause).
    [[nodiscard]] bool servicesGone() const { return m_settings.isNull() || m_refreshService.isNull(); }
    void setAuthorization(HttpRequest &request) const;

    QPointer<SettingsRepository> m_settings;
    QPointer<AuthRefreshService> m_refreshService;
    std::function<void()> m_onSessionExpired;
};

} // namespace calyra
