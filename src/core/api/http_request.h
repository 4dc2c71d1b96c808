#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <chrono>
#include <memory>
#include <optional>

namespace calyra {

// Keys of the per-request state that travels with a request, also into its repeats.
namespace extra {
inline constexpr char authRetry[] = "auth_retry";
inline constexpr char retryCount[] = "retry_count";
inline constexpr char suppressLoginRedirect[] = "suppress_login_redirect";
} // namespace extra

// The per-request state map. Copies of a request share it, so what a repeat records (its
// count, a failed refresh) is seen by the pass that sent it.
class RequestExtra
{
public:
    [[nodiscard]] QVariant value(const QString &key, const QVariant &fallback = {}) const
    {
        return m_map->value(key, fallback);
    }
    void insert(const QString &key, const QVariant &value) { m_map->insert(key, value); }

private:
    std::shared_ptr<QVariantMap> m_map = std::make_shared<QVariantMap>();
};

// Everything needed to send (and re-send) one request.
struct HttpRequest
{
    using Header = QPair<QByteArray, QByteArray>;
    enum class ResponseType { Json, Bytes };

    QByteArray method = "GET";
    QString baseUrl;
    // As the caller gave it: relative to baseUrl, or a whole http(s) URL.
    QString path;
    QList<QPair<QString, QString>> query;
    QList<Header> headers;
    std::optional<QByteArray> body;
    RequestExtra extra;
    std::chrono::milliseconds connectTimeout{5000};
    std::chrono::milliseconds receiveTimeout{30000};
    ResponseType responseType = ResponseType::Json;
    // Off for requests whose body or headers must reach only the address they were made for.
    bool followRedirects = true;
    // An answer announcing or bringing more is aborted as it arrives (a cancelled request).
    std::optional<qint64> maxBodyBytes;

    // Base and path joined as the server expects, with the query appended.
    [[nodiscard]] QUrl url() const;
    [[nodiscard]] QString urlString() const;

    [[nodiscard]] QByteArray header(QByteArrayView name) const;
    [[nodiscard]] bool hasHeader(QByteArrayView name) const;
    void setHeader(const QByteArray &name, const QByteArray &value);
    void removeHeader(QByteArrayView name);

    [[nodiscard]] bool flag(const char *key) const { return extra.value(QLatin1String(key)).toBool(); }
    void setFlag(const char *key, bool value) { extra.insert(QLatin1String(key), value); }
};

// The value of a header (names compared without case), empty when absent.
[[nodiscard]] QByteArray findHeader(const QList<QPair<QByteArray, QByteArray>> &headers, QByteArrayView name);

// Joins base and path: a path that is itself an http(s) URL is used whole; otherwise doubled
// slashes after the scheme are reduced to one.
[[nodiscard]] QString joinUrl(const QString &baseUrl, const QString &path);

} // namespace calyra
