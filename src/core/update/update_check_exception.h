#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

namespace calyra {

// A failed update check. `message` is meant for the user; `code` is the store's error code,
// or "invalid_response" for an answer the client cannot use.
class UpdateCheckException : public std::exception
{
public:
    explicit UpdateCheckException(QString message, std::optional<QString> code = std::nullopt)
        : m_message(std::move(message))
        , m_code(std::move(code))
        , m_what(m_message.toUtf8())
    {
    }

    [[nodiscard]] const QString &message() const { return m_message; }
    [[nodiscard]] const std::optional<QString> &code() const { return m_code; }
    [[nodiscard]] const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    std::optional<QString> m_code;
    QByteArray m_what;
};

} // namespace calyra
