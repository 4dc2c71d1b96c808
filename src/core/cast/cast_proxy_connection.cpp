#include "core/cast/cast_proxy_connection.h"

#include "core/cast/cast_http_head.h"
#include "core/utils/clock.h"

namespace calyra {

namespace {

using namespace std::chrono_literals;

// A connection that sends no complete request for this long is closed (slow or idle clients
// would otherwise hold it forever).
constexpr auto kIdleTimeout = 30s;
// Pipelined requests wait in the socket, not in memory of ours.
constexpr qint64 kSocketReadBuffer = 64 * 1024;

} // namespace

CastProxyConnection::CastProxyConnection(QTcpSocket *socket, const CastProxyContext &context, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_context(context)
{
    socket->setParent(this);
    socket->setReadBufferSize(kSocketReadBuffer);
    // Writes are already large chunks; small ones (a head, an error) should not wait for an ACK.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket, &QTcpSocket::readyRead, this, &CastProxyConnection::readRequests);
    connect(socket, &QTcpSocket::disconnected, this, &CastProxyConnection::drop);
    connect(socket, &QTcpSocket::errorOccurred, this, [this] { drop(); });
    waitForNextRequest();
}

void CastProxyConnection::drop()
{
    if (m_dropped)
        return;
    m_dropped = true;
    // The transfer may be inside a write of its own that failed: it is deleted later.
    if (m_transfer) {
        m_transfer->disconnect(this);
        m_transfer->cancel();
        m_transfer->deleteLater();
        m_transfer = nullptr;
    }
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
    deleteLater();
}

void CastProxyConnection::waitForNextRequest()
{
    delete m_idleTimer;
    m_idleTimer = Clock::startTimer(this, kIdleTimeout, [this] { drop(); });
    if (m_socket && m_socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &CastProxyConnection::readRequests, Qt::QueuedConnection);
}

void CastProxyConnection::readRequests()
{
    // Unread input at close would turn the close into a reset that can wipe out our answer.
    if (m_closing && m_socket) {
        m_socket->readAll();
        return;
    }
    while (!m_transfer && !m_closing && !m_dropped && m_socket) {
        if (m_buffer.size() <= kCastHttpMaxHeadBytes && m_socket->bytesAvailable() > 0)
            m_buffer += m_socket->read(kCastHttpMaxHeadBytes + 1 - m_buffer.size());
        const CastHttpParse parse = parseCastHttpRequest(m_buffer);
        switch (parse.state) {
        case CastHttpParse::State::Incomplete:
            if (m_socket->bytesAvailable() > 0 && m_buffer.size() <= kCastHttpMaxHeadBytes)
                continue;
            return;
        case CastHttpParse::State::Invalid: {
            CastHeaders headers;
            if (parse.errorStatus == 405)
                headers.emplaceBack("Allow", "GET, HEAD, OPTIONS");
            answer(parse.errorStatus, headers, {}, false, true);
            return;
        }
        case CastHttpParse::State::Complete:
            m_buffer.remove(0, parse.consumed);
            serve(parse.request);
            break;
        }
    }
}

void CastProxyConnection::serve(const CastHttpRequest &request)
{
    delete m_idleTimer;
    m_idleTimer = nullptr;
    m_keepAlive = request.keepAlive;
    const std::shared_ptr<const CastProxyEntry> entry = m_context.lookup ? m_context.lookup(request.path) : nullptr;
    const bool headOnly = request.method == "HEAD";
    if (!entry) {
        answer(404, {{"Content-Length", "0"}}, {}, headOnly, !m_keepAlive);
    } else if (request.method == "OPTIONS") {
        answer(204, castPreflightHeaders(), {}, true, !m_keepAlive);
    } else if (entry->kind == CastProxyEntry::Kind::Document) {
        const CastHeaders headers = {{"Content-Type", entry->contentType},
                                     {"Content-Length", QByteArray::number(entry->body.size())},
                                     {"Cache-Control", "no-store"}};
        answer(200, headers, entry->body, headOnly, !m_keepAlive);
    } else {
        m_transfer = new CastUpstreamTransfer(*entry, request.method, request.header("Range"), m_socket, m_context,
                                              this);
        connect(m_transfer, &CastUpstreamTransfer::finished, this, &CastProxyConnection::onTransferFinished);
        return;
    }
    if (!m_closing)
        waitForNextRequest();
}

void CastProxyConnection::answer(int status, const CastHeaders &headers, const QByteArray &body, bool headOnly,
                                 bool close)
{
    if (!m_socket)
        return;
    CastHeaders all = headers;
    if (body.isEmpty() && status != 204 && std::none_of(all.cbegin(), all.cend(), [](const auto &header) {
            return header.first.compare("Content-Length", Qt::CaseInsensitive) == 0;
        }))
        all.emplaceBack("Content-Length", "0");
    m_socket->write(castResponseHead(status, all, close));
    if (!headOnly)
        m_socket->write(body);
    if (close) {
        m_closing = true;
        // Sends what is queued, then closes; `disconnected` ends this connection.
        m_socket->disconnectFromHost();
    }
}

void CastProxyConnection::onTransferFinished(CastUpstreamTransfer::Outcome outcome)
{
    // Finished is emitted from inside the upstream reply's signals.
    m_transfer->deleteLater();
    m_transfer = nullptr;
    if (!m_socket)
        return;
    switch (outcome) {
    case CastUpstreamTransfer::Outcome::Complete:
        if (m_keepAlive) {
            waitForNextRequest();
            return;
        }
        [[fallthrough]];
    case CastUpstreamTransfer::Outcome::CloseConnection:
        m_closing = true;
        m_socket->disconnectFromHost();
        return;
    case CastUpstreamTransfer::Outcome::Broken:
        // A reset, not a clean close: the receiver must not take a short body for a whole one.
        QMetaObject::invokeMethod(this, &CastProxyConnection::drop, Qt::QueuedConnection);
        return;
    }
}

} // namespace calyra
