#include "core/api/calyra_interceptor.h"

namespace calyra {

namespace {

constexpr QLatin1StringView kAppApiPrefix("/api/calyra/apps");

std::optional<QString> optionalString(const JsonValue &value)
{
    if (value.isString())
        return value.toString();
    return std::nullopt;
}

} // namespace

CalyraInterceptor::CalyraInterceptor(AuthRequired onAuthRequired)
    : m_onAuthRequired(std::move(onAuthRequired))
{
}

QCoro::Task<HookResult> CalyraInterceptor::onResponse(HttpResponse response, HttpClient &)
{
    if (!response.request.path.startsWith(kAppApiPrefix) || !response.data.isObject())
        co_return HookResult::next(std::move(response));

    const JsonValue ok = response.data["ok"];
    if (!(ok.isBool() && ok.toBool())) {
        const JsonValue body = response.data;
        auto error = std::make_shared<ServerException>(optionalString(body["error"]).value_or(QStringLiteral("unknown_error")),
                                                       optionalString(body["feature"]));
        HttpRequest request = response.request;
        const QString message = QStringLiteral("envelope not ok");
        co_return HookResult::reject(HttpFailure(std::move(request), HttpFailure::Kind::BadResponse, message,
                                                 std::move(response), std::move(error)));
    }
    if (response.data.contains("data"))
        response.data = response.data["data"];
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
    if (failure.apiError())
        co_return HookResult::next(std::move(failure));

    ApiExceptionPtr error = mapFailure(failure);
    const auto kind = error->kind();
    const bool authRelated = kind == ApiException::Kind::Unauthorized || kind == ApiException::Kind::Network
        || kind == ApiException::Kind::NetworkTimeout;
    if (authRelated && !failure.request().flag(extra::suppressLoginRedirect) && m_onAuthRequired)
        m_onAuthRequired(*error);
    co_return HookResult::next(failure.withApiError(std::move(error)));
}

} // namespace calyra
