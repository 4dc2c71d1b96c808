#pragma once

#include <QNetworkReply>

#include <array>
#include <coroutine>

namespace calyra {

// Resumes the awaiting coroutine at the reply's next sign of life: headers, data or the end.
// `context` (the reply itself when null) bounds the connections' lifetime.
class ReplyActivity
{
public:
    explicit ReplyActivity(QNetworkReply *reply, QObject *context = nullptr)
        : m_reply(reply)
        , m_context(context ? context : reply)
    {
    }

    [[nodiscard]] bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> awaiting)
    {
        const auto wake = [this, awaiting] {
            for (const auto &connection : m_connections)
                QObject::disconnect(connection);
            awaiting.resume();
        };
        m_connections[0] = QObject::connect(m_reply, &QNetworkReply::metaDataChanged, m_context, wake);
        m_connections[1] = QObject::connect(m_reply, &QNetworkReply::readyRead, m_context, wake);
        m_connections[2] = QObject::connect(m_reply, &QNetworkReply::finished, m_context, wake);
    }

    void await_resume() const noexcept { }

private:
    QNetworkReply *m_reply;
    QObject *m_context;
    std::array<QMetaObject::Connection, 3> m_connections;
};

} // namespace calyra
