/*
 * Implements the HTTP failure value and the lookup of its API error inside an arbitrary exception.
 */
#include "core/api/http_failure.h"

namespace calyra {

HttpFailure::HttpFailure(HttpRequest request, Kind kind, QString message, std::optional<HttpResponse> response,
                         ApiExceptionPtr error)
    : m_request(std::move(request))
    , m_kind(kind)
    , m_message(std::move(message))
    , m_response(std::move(response))
    , m_error(std::move(error))
{
    // what() returns a pointer into this buffer, so the text is built once here. An API error's
    // description takes precedence over the message.
    m_what = (m_error ? m_error->toString() : m_message).toUtf8();
}

std::optional<int> HttpFailure::statusCode() const
{
    if (!m_response)
        return std::nullopt;
    return m_response->statusCode;
}

HttpFailure HttpFailure::withApiError(ApiExceptionPtr error) const
{
    // Copies everything except the inner error and leaves this failure unchanged.
    return HttpFailure(m_request, m_kind, m_message, m_response, std::move(error));
}

ApiExceptionPtr apiErrorOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpFailure &failure) {
        return failure.apiError();
    } catch (...) {
        // Any other exception type yields a null pointer instead of propagating.
        return {};
    }
}

} // namespace calyra
