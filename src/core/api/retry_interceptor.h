#pragma once

#include "core/api/interceptor.h"

#include <chrono>

namespace calyra {

// Repeats idempotent requests after transient failures, with a pause growing per attempt.
class RetryInterceptor : public Interceptor
{
public:
    explicit RetryInterceptor(int maxRetries = 2,
                              std::chrono::milliseconds retryDelay = std::chrono::milliseconds(250));

    QCoro::Task<HookResult> onError(HttpFailure failure, HttpClient &client) override;

private:
    int m_maxRetries;
    std::chrono::milliseconds m_retryDelay;
};

} // namespace calyra
