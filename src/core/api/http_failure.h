#pragma once

#include "core/api/api_exception.h"
#include "core/api/http_response.h"

#include <exception>
#include <optional>

namespace calyra {

// The one failure the HTTP client reports: the request (with its extra map), the server's
// response when there was one, the kind, a message, and the inner error (an API error kind
// once the chain has mapped it).
class HttpFailure : public std::exception
{
public:
    enum class Kind {
        ConnectionTimeout,
        SendTimeout,
        ReceiveTimeout,
        BadResponse,
        ConnectionError,
        Cancel,
        BadCertificate,
        Unknown,
    };

    HttpFailure(HttpRequest request, Kind kind, QString message, std::optional<HttpResponse> response = std::nullopt,
                ApiExceptionPtr error = {});

    [[nodiscard]] const HttpRequest &request() const { return m_request; }
    HttpRequest &request() { return m_request; }
    [[nodiscard]] const std::optional<HttpResponse> &response() const { return m_response; }
    [[nodiscard]] std::optional<int> statusCode() const;
    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] const QString &message() const { return m_message; }
    // The inner error when it is an API error kind; null before the chain maps it.
    [[nodiscard]] const ApiExceptionPtr &apiError() const { return m_error; }
    [[nodiscard]] HttpFailure withApiError(ApiExceptionPtr error) const;

    [[nodiscard]] const char *what() const noexcept override { return m_what.constData(); }

private:
    HttpRequest m_request;
    Kind m_kind;
    QString m_message;
    std::optional<HttpResponse> m_response;
    ApiExceptionPtr m_error;
    QByteArray m_what;
};

// The API error kind inside any exception thrown by the HTTP layer, or null.
[[nodiscard]] ApiExceptionPtr apiErrorOf(const std::exception_ptr &error);

} // namespace calyra
