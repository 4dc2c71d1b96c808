#pragma once

#include "core/cast/cast_proxy_entry.h"

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace calyra {

// Passes one GET or HEAD of a registered stream to its upstream and the answer back to the
// receiver's socket, at the pace the receiver reads it: the reply's buffer is bounded and is read
// only while the socket has little left to send, so no file is ever held whole in memory.
class CastUpstreamTransfer : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        Complete,        // the answer was sent whole and framed by its length
        CloseConnection, // the body ends with the connection (the upstream gave no length)
        Broken,          // the answer could not be sent whole: the receiver must see it cut
    };

    CastUpstreamTransfer(const CastProxyEntry &stream, const QByteArray &method, const QByteArray &range,
                         QTcpSocket *client, const CastProxyContext &context, QObject *parent);
    // Aborts the upstream request when it is still running.
    ~CastUpstreamTransfer() override;

Q_SIGNALS:
    void finished(calyra::CastUpstreamTransfer::Outcome outcome);

private:
    void send(const QUrl &url, int redirectsLeft);
    void onMetaData();
    void onFinished();
    void startBody(int status);
    void answerWithoutBody(int status, const CastHeaders &headers = {});
    void pump();
    void finish(Outcome outcome);
    void dropReply();
    void leaveBudget();

    CastProxyEntry m_stream;
    bool m_head = false;
    QByteArray m_range;
    QPointer<QTcpSocket> m_client;
    CastProxyContext m_context;
    QPointer<QNetworkReply> m_reply;
    QUrl m_url;
    int m_redirectsLeft = 0;
    QTimer *m_answerTimer = nullptr;
    bool m_timedOut = false;
    bool m_headSent = false;
    bool m_done = false;
    qint64 m_length = -1;
    qint64 m_sent = 0;
    qint64 m_bufferBytes = 0;
    bool m_leftBudget = false;
};

} // namespace calyra
