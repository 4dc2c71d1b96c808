#pragma once

#include "core/cast/cast_proxy_entry.h"
#include "core/cast/cast_upstream_client.h"

#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace calyra {

// Passes one GET or HEAD of a registered stream to its upstream and the answer back to the
// receiver's socket, at the pace the receiver reads it: the upstream is read only while the
// socket has little left to send, so what waits in memory is bounded whatever the file's size. A
// playlist is read whole (bounded) and served with its addresses turned into proxy paths.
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

    // Lets go of the upstream and writes nothing more; `finished` is not emitted.
    void cancel();

Q_SIGNALS:
    void finished(calyra::CastUpstreamTransfer::Outcome outcome);

private:
    enum class Phase { Asking, Collecting, Streaming, Done };

    void send(const QUrl &url, int redirectsLeft);
    void onResponse();
    void onFailed();
    void startBody(const CastHttpResponse &response);
    void answerWithoutBody(int status, const CastHeaders &headers = {});
    void pump();
    void stream();
    void collect();
    void servePlaylist();
    void finish(Outcome outcome);
    void dropUpstream();
    void leaveBudget();

    CastProxyEntry m_stream;
    bool m_head = false;
    QByteArray m_range;
    QPointer<QTcpSocket> m_client;
    CastProxyContext m_context;
    QPointer<CastUpstreamClient> m_upstream;
    QUrl m_url;
    int m_redirectsLeft = 0;
    QTimer *m_answerTimer = nullptr;
    Phase m_phase = Phase::Asking;
    bool m_pumping = false;
    bool m_pumpAgain = false;
    qint64 m_length = -1;
    qint64 m_sent = 0;
    qint64 m_bufferBytes = 0;
    QByteArray m_playlist;
    QByteArray m_playlistType;
    bool m_leftBudget = false;
};

} // namespace calyra
