/*
 * Builds requests from the client's options and drives each one through a three-phase interceptor
 * chain around the network transport. fetch first lets each interceptor rewrite or short-circuit
 * the request in turn. It then sends the request unless a hook already decided the outcome, and
 * passes a response through the onResponse hooks or a failure through the onError hooks. Every
 * verb method goes through fetch, while send and peek reach the transport directly. Each coroutine
 * holds a shared_ptr to the client, so the network manager and the interceptors outlive a request
 * even after the owner drops the client.
 */
#include "core/api/http_client.h"

#include "core/api/http_peek.h"
#include "core/api/http_transport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace calyra {

std::shared_ptr<HttpClient> HttpClient::create(Options options)
{
    // The constructor is private and the class relies on shared_from_this, so creation goes
    // through here to ensure a shared_ptr owns every instance; make_shared cannot reach the
    // private constructor.
    return std::shared_ptr<HttpClient>(new HttpClient(std::move(options)));
}

HttpClient::HttpClient(Options options)
    : m_options(std::move(options))
    , m_network(std::make_unique<QNetworkAccessManager>())
{
    // No disk or cookie state: every request says who it is through its own headers.
    m_network->setCookieJar(nullptr);
    // Replies stay alive until their users delete them, as peekRequest does with deleteLater.
    m_network->setAutoDeleteReplies(false);
}

HttpClient::~HttpClient() = default;

void HttpClient::addInterceptor(std::unique_ptr<Interceptor> interceptor)
{
    // Hooks run in insertion order in every phase, so the interceptor added first sees requests,
    // responses and failures first.
    m_interceptors.push_back(std::move(interceptor));
}

HttpRequest HttpClient::newRequest(const QByteArray &method, const QString &path) const
{
    HttpRequest request;
    request.method = method;
    request.baseUrl = m_options.baseUrl;
    request.path = path;
    // The default headers are copied into each request, so a hook that edits one request's headers
    // leaves the options untouched.
    request.headers = m_options.headers;
    request.connectTimeout = m_options.connectTimeout;
    request.receiveTimeout = m_options.receiveTimeout;
    request.followRedirects = m_options.followRedirects;
    return request;
}

HttpRequest HttpClient::jsonRequest(const QByteArray &method, const QString &path, const QJsonValue &body) const
{
    HttpRequest request = newRequest(method, path);
    // An Undefined body (the default for del) means no body and no Content-Type header; a JSON
    // null is still sent, as "null".
    if (!body.isUndefined()) {
        QByteArray bytes;
        if (body.isObject())
            bytes = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
        else if (body.isArray())
            bytes = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
        else {
            // QJsonDocument serialises only objects and arrays, so a scalar is wrapped in a
            // one-element array and the brackets are cut off: 42 becomes "[42]" and then "42".
            bytes = QJsonDocument(QJsonArray{body}).toJson(QJsonDocument::Compact);
            bytes = bytes.mid(1, bytes.size() - 2);
        }
        request.body = bytes;
        request.setHeader("Content-Type", "application/json");
    }
    return request;
}

QCoro::Task<HttpResponse> HttpClient::get(const QString &path, QList<QPair<QString, QString>> query)
{
    HttpRequest request = newRequest("GET", path);
    request.query = std::move(query);
    return fetch(std::move(request));
}

QCoro::Task<HttpResponse> HttpClient::post(const QString &path, const QJsonValue &body)
{
    return fetch(jsonRequest("POST", path, body));
}

QCoro::Task<HttpResponse> HttpClient::put(const QString &path, const QJsonValue &body)
{
    return fetch(jsonRequest("PUT", path, body));
}

QCoro::Task<HttpResponse> HttpClient::patch(const QString &path, const QJsonValue &body)
{
    return fetch(jsonRequest("PATCH", path, body));
}

QCoro::Task<HttpResponse> HttpClient::del(const QString &path, const QJsonValue &body)
{
    return fetch(jsonRequest("DELETE", path, body));
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request)
{
    // Keeps the client, and with it m_network, alive while the coroutine is suspended.
    auto self = shared_from_this();
    co_return co_await sendRequest(*m_network, std::move(request));
}

QCoro::Task<HttpResponse> HttpClient::peek(HttpRequest request, std::chrono::milliseconds firstChunkWait)
{
    auto self = shared_from_this();
    co_return co_await peekRequest(*m_network, std::move(request), firstChunkWait);
}

QCoro::Task<HttpResponse> HttpClient::fetch(HttpRequest request)
{
    auto self = shared_from_this();
    std::optional<HttpResponse> response;
    std::optional<HttpFailure> failure;
    // Marks an answer that came from a request hook; such a response skips the onResponse hooks.
    bool resolved = false;

    for (const auto &interceptor : m_interceptors) {
        // A copy (shared data, cheap): should a hook resolve or reject without saying how, what
        // is sent below is still the request, not a moved-from one.
        HookResult hook = co_await interceptor->onRequest(request, *this);
        // Next hands the request, possibly rewritten, on to the following hook.
        if (hook.action == HookResult::Action::Next) {
            request = std::move(*hook.request);
            continue;
        }
        if (hook.action == HookResult::Action::Resolve) {
            response = std::move(hook.response);
            resolved = true;
        } else {
            // Any action other than Next or Resolve is a rejection; the loop stops at the first
            // hook that does not answer Next.
            failure = std::move(hook.failure);
        }
        break;
    }

    // The request reaches the network only when no request hook has resolved or rejected it.
    if (!response && !failure) {
        // co_await is not allowed inside a handler, so the failure is carried out of it.
        std::exception_ptr error;
        try {
            response = co_await sendRequest(*m_network, request);
        } catch (const HttpFailure &f) {
            failure = f;
        } catch (...) {
            error = std::current_exception();
        }
        // An exception that is not an HttpFailure becomes an Unknown failure, so the error hooks
        // still see it; the original exception object is dropped.
        if (error)
            failure = HttpFailure(request, HttpFailure::Kind::Unknown, QStringLiteral("unexpected error"));
    }

    if (response && !resolved) {
        for (const auto &interceptor : m_interceptors) {
            // The response is moved into the hook; each Next passes the possibly changed response
            // on to the next hook.
            HookResult hook = co_await interceptor->onResponse(std::move(*response), *this);
            if (hook.action == HookResult::Action::Next) {
                response = std::move(hook.response);
                continue;
            }
            if (hook.action == HookResult::Action::Resolve) {
                response = std::move(hook.response);
            } else {
                // A rejecting response hook turns the call into a failure, which then runs through
                // the error hooks below, including that same interceptor's onError.
                response.reset();
                failure = std::move(hook.failure);
            }
            break;
        }
    }

    if (failure) {
        for (const auto &interceptor : m_interceptors) {
            // A Resolve from an error hook recovers with its response, and a rejection throws that
            // hook's failure without consulting later hooks. If every hook answers Next, the last
            // failure is thrown.
            HookResult hook = co_await interceptor->onError(std::move(*failure), *this);
            if (hook.action == HookResult::Action::Next) {
                failure = std::move(hook.failure);
                continue;
            }
            if (hook.action == HookResult::Action::Resolve)
                co_return std::move(*hook.response);
            throw std::move(*hook.failure);
        }
        throw std::move(*failure);
    }
    co_return std::move(*response);
}

} // namespace calyra
