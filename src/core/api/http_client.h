#pragma once

#include "core/api/http_response.h"
#include "core/api/interceptor.h"

#include <qcoro/qcorotask.h>

#include <QNetworkAccessManager>

#include <chrono>
#include <memory>
#include <vector>

namespace calyra {

// A configured client: base address, time-outs, default headers and an interceptor chain.
// Held by shared_ptr: a request under way keeps the client that started it alive, so a
// replaced client lets its requests finish.
class HttpClient : public std::enable_shared_from_this<HttpClient>
{
public:
    struct Options
    {
        QString baseUrl;
        std::chrono::milliseconds connectTimeout{5000};
        std::chrono::milliseconds receiveTimeout{30000};
        QList<HttpRequest::Header> headers{{"Accept", "application/json"}};
        bool followRedirects = true;
    };

    static std::shared_ptr<HttpClient> create(Options options);
    ~HttpClient();

    void addInterceptor(std::unique_ptr<Interceptor> interceptor);

    [[nodiscard]] const Options &options() const { return m_options; }
    [[nodiscard]] const QString &baseUrl() const { return m_options.baseUrl; }

    // A request carrying this client's base address, time-outs and default headers.
    [[nodiscard]] HttpRequest newRequest(const QByteArray &method, const QString &path) const;

    // Runs a request through the whole chain; throws HttpFailure.
    QCoro::Task<HttpResponse> fetch(HttpRequest request);

    QCoro::Task<HttpResponse> get(const QString &path, QList<QPair<QString, QString>> query = {});
    QCoro::Task<HttpResponse> post(const QString &path, const QJsonValue &body);
    QCoro::Task<HttpResponse> put(const QString &path, const QJsonValue &body);
    QCoro::Task<HttpResponse> patch(const QString &path, const QJsonValue &body);
    QCoro::Task<HttpResponse> del(const QString &path, const QJsonValue &body = QJsonValue(QJsonValue::Undefined));

    // Sends without running the interceptors (the transport step of the chain).
    QCoro::Task<HttpResponse> send(HttpRequest request);
    // The headers and the first chunk of a GET's answer, without the interceptors; the rest of
    // the body is not read (see peekRequest).
    QCoro::Task<HttpResponse> peek(HttpRequest request, std::chrono::milliseconds firstChunkWait);

private:
    explicit HttpClient(Options options);
    [[nodiscard]] HttpRequest jsonRequest(const QByteArray &method, const QString &path, const QJsonValue &body) const;

    Options m_options;
    std::vector<std::unique_ptr<Interceptor>> m_interceptors;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

} // namespace calyra
