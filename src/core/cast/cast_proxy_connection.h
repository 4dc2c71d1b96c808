#pragma once

#include "core/cast/cast_http_request.h"
#include "core/cast/cast_proxy_entry.h"
#include "core/cast/cast_upstream_transfer.h"

#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace calyra {

// One receiver connection to the media proxy: reads requests one after another (keep-alive),
// answers registered paths and refuses everything else, then closes or waits for the next.
class CastProxyConnection : public QObject
{
    Q_OBJECT
public:
    CastProxyConnection(QTcpSocket *socket, const CastProxyContext &context, QObject *parent);

    // True while an upstream answer is being passed on.
    [[nodiscard]] bool isTransferring() const { return m_transfer != nullptr; }
    // Closes at once, cutting any answer under way.
    void drop();

private:
    void readRequests();
    void serve(const CastHttpRequest &request);
    void answer(int status, const CastHeaders &headers, const QByteArray &body, bool headOnly, bool close);
    void onTransferFinished(CastUpstreamTransfer::Outcome outcome);
    void waitForNextRequest();

    QPointer<QTcpSocket> m_socket;
    CastProxyContext m_context;
    QByteArray m_buffer;
    CastUpstreamTransfer *m_transfer = nullptr;
    bool m_keepAlive = true;
    bool m_closing = false;
    bool m_dropped = false;
    QTimer *m_idleTimer = nullptr;
};

} // namespace calyra
