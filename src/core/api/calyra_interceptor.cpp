/*
 * Adapts the server's own conventions to the HTTP pipeline. onResponse unwraps the envelope of app
 * API responses and turns a not-ok envelope into a BadResponse failure that already carries a
 * ServerException. onError gives any failure lacking an API error one from mapFailure. For auth or
 * network kinds it also calls the auth-required callback, unless the request is flagged to
 * suppress it.
 */
#include "core/api/calyra_interceptor.h"

#include "core/api/response_envelope.h"

namespace calyra {

namespace {

constexpr QLatin1StringView kAppApiPrefix("/api/calyra/apps");

} // namespace

CalyraInterceptor::CalyraInterceptor(AuthRequired onAuthRequired)
    : m_onAuthRequired(std::move(onAuthRequired))
{
}

QCoro::Task<HookResult> CalyraInterceptor::onResponse(HttpResponse response, HttpClient &)
{
    // Only paths under the app prefix are unwrapped. Other responses, and bodies that do not read
    // as an envelope, pass through untouched.
    if (!response.request.path.startsWith(kAppApiPrefix))
        co_return HookResult::next(std::move(response));
    std::optional<ResponseEnvelope> envelope = ResponseEnvelope::read(response.data);
    if (!envelope)
        co_return HookResult::next(std::move(response));

    if (!envelope->ok) {
        auto error = std::make_shared<ServerException>(envelope->error, envelope->feature);
        HttpRequest request = response.request;
        const QString message = QStringLiteral("envelope not ok");
        co_return HookResult::reject(HttpFailure(std::move(request), HttpFailure::Kind::BadResponse, message,
                                                 std::move(response), std::move(error)));
    }
    // The envelope's data replaces the body, so later hooks and callers see the payload without
    // the wrapper.
    response.data = envelope->data;
    co_return HookResult::next(std::move(response));
}

ApiExceptionPtr CalyraInterceptor::mapFailure(const HttpFailure &failure)
{
    switch (failure.kind()) {
    case HttpFailure::Kind::ConnectionTimeout:
    case HttpFailure::Kind::SendTimeout:
    case HttpFailure::Kind::ReceiveTimeout:
        return std::make_shared<NetworkTimeoutException>();
    case HttpFailure::Kind::BadResponse: {
        // A missing status counts as 0, so a BadResponse without one maps to Unknown with the text
        // "HTTP 0".
        const int status = failure.statusCode().value_or(0);
        if (status == 401)
            return std::make_shared<UnauthorizedException>();
        if (status == 404)
            return std::make_shared<NotFoundException>();
        return std::make_shared<UnknownException>(QStringLiteral("HTTP ") + QString::number(status));
    }
    case HttpFailure::Kind::ConnectionError:
        return std::make_shared<NetworkException>(failure.message().isEmpty() ? QStringLiteral("connection error")
                                                                              : failure.message());
    default:
        return std::make_shared<UnknownException>(failure.message().isEmpty() ? QStringLiteral("unknown")
                                                                              : failure.message());
    }
}

QCoro::Task<HookResult> CalyraInterceptor::onError(HttpFailure failure, HttpClient &)
{
    // A failure that already carries an API error keeps it unchanged and never triggers the
    // callback.
    if (failure.apiError())
        co_return HookResult::next(std::move(failure));

    ApiExceptionPtr error = mapFailure(failure);
    const auto kind = error->kind();
    // Network and timeout failures count as auth-related here, so a lost connection also raises
    // the callback.
    const bool authRelated = kind == ApiException::Kind::Unauthorized || kind == ApiException::Kind::Network
        || kind == ApiException::Kind::NetworkTimeout;
    if (authRelated && !failure.request().flag(extra::suppressLoginRedirect) && m_onAuthRequired)
        m_onAuthRequired(*error);
    co_return HookResult::next(failure.withApiError(std::move(error)));
}

} // namespace calyra
