/*
 * Models API failures as a small closed family of immutable values. An abstract ApiException gives
 * a Kind tag and a text form, and one final subclass stands for each kind. The server, network and
 * unknown kinds also carry a message. Callers switch on kind() and cast to the matching subclass
 * for its extra fields. ApiExceptionPtr shares one const instance among all its holders.
 */
#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace calyra {

// The kinds of failure a caller of the server API tells apart. Each is an immutable value;
// it travels as the inner error of an HttpFailure, which keeps the request and response.
class ApiException
{
public:
    // Each subclass returns exactly one of these. Switch on it before casting to the matching
    // subclass.
    enum class Kind { Server, Unauthorized, NotFound, Network, NetworkTimeout, Unknown };

    virtual ~ApiException() = default;
    [[nodiscard]] virtual Kind kind() const = 0;
    // Text form for logs and the error presenter's last resort.
    [[nodiscard]] virtual QString toString() const = 0;

protected:
    // Protected construction and copying prevent sliced copies of the abstract base, while
    // subclasses stay copyable.
    ApiException() = default;
    ApiException(const ApiException &) = default;
    ApiException &operator=(const ApiException &) = default;
};

class ServerException final : public ApiException
{
public:
    // The feature is optional; CalyraInterceptor fills it from the response envelope's feature
    // field.
    explicit ServerException(QString message, std::optional<QString> feature = std::nullopt)
        : m_message(std::move(message))
        , m_feature(std::move(feature))
    {
    }
    [[nodiscard]] Kind kind() const override { return Kind::Server; }
    // The message is appended as is, so an empty one yields only the prefix.
    [[nodiscard]] QString toString() const override { return QStringLiteral("Server error: ") + m_message; }
    [[nodiscard]] const QString &message() const { return m_message; }
    [[nodiscard]] const std::optional<QString> &feature() const { return m_feature; }

private:
    QString m_message;
    std::optional<QString> m_feature;
};

class UnauthorizedException final : public ApiException
{
public:
    [[nodiscard]] Kind kind() const override { return Kind::Unauthorized; }
    [[nodiscard]] QString toString() const override { return QStringLiteral("Unauthorized"); }
};

class NotFoundException final : public ApiException
{
public:
    [[nodiscard]] Kind kind() const override { return Kind::NotFound; }
    [[nodiscard]] QString toString() const override { return QStringLiteral("Resource not found"); }
};

class NetworkException final : public ApiException
{
public:
    explicit NetworkException(QString message)
        : m_message(std::move(message))
    {
    }
    [[nodiscard]] Kind kind() const override { return Kind::Network; }
    [[nodiscard]] QString toString() const override { return QStringLiteral("Network error: ") + m_message; }
    [[nodiscard]] const QString &message() const { return m_message; }

private:
    QString m_message;
};

class NetworkTimeoutException final : public ApiException
{
public:
    [[nodiscard]] Kind kind() const override { return Kind::NetworkTimeout; }
    [[nodiscard]] QString toString() const override { return QStringLiteral("Network timeout"); }
};

class UnknownException final : public ApiException
{
public:
    explicit UnknownException(QString message)
        : m_message(std::move(message))
    {
    }
    [[nodiscard]] Kind kind() const override { return Kind::Unknown; }
    [[nodiscard]] QString toString() const override { return QStringLiteral("Unknown error: ") + m_message; }
    [[nodiscard]] const QString &message() const { return m_message; }

private:
    QString m_message;
};

using ApiExceptionPtr = std::shared_ptr<const ApiException>;

} // namespace calyra
