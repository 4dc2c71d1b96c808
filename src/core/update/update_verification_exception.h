#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace calyra {

// A download that was refused before it started or whose result did not match what the store
// announced. `message` is meant for the user.
class UpdateVerificationException : public std::exception
{
public:
    explicit UpdateVerificationException(QString message)
        : m_message(std::move(message))
        , m_what(m_message.toUtf8())
    {
    }

    [[nodiscard]] const QString &message() const { return m_message; }
    [[nodiscard]] const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

} // namespace calyra
