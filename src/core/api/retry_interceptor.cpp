/*
 * Retries a failed request from the error hook by sending it again through the whole client chain.
 */
#include "core/api/retry_interceptor.h"

#include "core/api/http_client.h"
#include "core/utils/clock.h"

namespace calyra {

namespace {

bool isIdempotent(const QByteArray &method)
{
    const QByteArray upper = method.toUpper();
    return upper == "GET" || upper == "HEAD" || upper == "OPTIONS";
}

bool isTransient(const HttpFailure &failure)
{
    const auto status = failure.statusCode();
    // Gateway statuses count as transient whatever the failure kind; other failures count only by
    // their connection-level kind.
    if (status == 502 || status == 503 || status == 504)
        return true;
    switch (failure.kind()) {
    case HttpFailure::Kind::ConnectionError:
    case HttpFailure::Kind::ConnectionTimeout:
    case HttpFailure::Kind::ReceiveTimeout:
        return true;
    default:
        return false;
    }
}

} // namespace

RetryInterceptor::RetryInterceptor(int maxRetries, std::chrono::milliseconds retryDelay)
    : m_maxRetries(maxRetries)
    , m_retryDelay(retryDelay)
{
}

QCoro::Task<HookResult> RetryInterceptor::onError(HttpFailure failure, HttpClient &client)
{
    // The count travels in the request's shared extra map, so a repeat that fails again reaches
    // this hook with the raised count, and the repeats stop at m_maxRetries.
    const int count = failure.request().extra.value(QLatin1String(extra::retryCount), 0).toInt();
    if (!isIdempotent(failure.request().method) || count >= m_maxRetries || !isTransient(failure))
        co_return HookResult::next(std::move(failure));

    HttpRequest repeat = failure.request();
    repeat.extra.insert(QLatin1String(extra::retryCount), count + 1);
    // Example with the defaults: pauses of 250 ms and then 500 ms, after which a third failure,
    // seen with count 2, is passed on.
    co_await Clock::sleep(m_retryDelay * (count + 1));
    std::optional<HttpResponse> response;
    try {
        response = co_await client.fetch(std::move(repeat));
    } catch (...) {
        // The failure this hook was given is the one passed on, not the repeat's.
    }
    if (response)
        co_return HookResult::resolve(std::move(*response));
    co_return HookResult::next(std::move(failure));
}

} // namespace calyra
