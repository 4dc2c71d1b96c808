#pragma once

#include "core/api/interceptor.h"

#include <functional>

namespace calyra {

// Unwraps the application API's response envelope and turns every failure into an API error
// kind, raising the require-login flag for authentication and network failures.
class CalyraInterceptor : public Interceptor
{
public:
    using AuthRequired = std::function<void(const ApiException &)>;
    explicit CalyraInterceptor(AuthRequired onAuthRequired);

    QCoro::Task<HookResult> onResponse(HttpResponse response, HttpClient &client) override;
    QCoro::Task<HookResult> onError(HttpFailure failure, HttpClient &client) override;

    // The API error kind for a failure that has none yet.
    [[nodiscard]] static ApiExceptionPtr mapFailure(const HttpFailure &failure);

private:
    AuthRequired m_onAuthRequired;
};

} // namespace calyra
