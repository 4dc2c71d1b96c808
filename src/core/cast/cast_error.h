#pragma once

#include <QString>

#include <exception>

namespace calyra {

// What a cast operation throws when the device or the network refuses it. The text is shown to
// the listener after the controller's own prefix, so it names the cause in a few words.
class CastError final : public std::exception
{
public:
    explicit CastError(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8())
    {
    }
    [[nodiscard]] const QString &message() const { return m_message; }
    [[nodiscard]] const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace calyra
