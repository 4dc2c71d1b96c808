/*
 * Fetches one upstream answer over a plain or TLS socket. The request head is built once and
 * written when the connection (or its handshake) is up. Incoming bytes are then parsed as a
 * response head, skipping tolerated interim heads, until responseReceived is emitted. After that
 * the caller pulls the body through readBody whenever bodyReadable fires, and the framing is
 * removed there: Content-Length, chunked, or end of connection. checkEnd marks the body Complete
 * or Cut. The failed signal is only emitted before a response was received.
 */
#include "core/cast/cast_upstream_client.h"

#include "core/cast/cast_http_syntax.h"

#include <QSslSocket>

#include <cstring>

namespace calyra {

namespace {

// Interim (1xx) heads tolerated before the real answer.
constexpr int kMaxInterimHeads = 8;

// Rejects spaces, control bytes, DEL and non-ASCII, so nothing can split or extend the request
// line or the Host field; empty text is refused.
bool isRequestTarget(QByteArrayView text)
{
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F)
            return false;
    }
    return !text.isEmpty();
}

} // namespace

QByteArray castUpstreamRequestHead(const QByteArray &method, const QUrl &url, const CastHeaders &headers)
{
    const bool tls = url.scheme() == QLatin1String("https");
    // An empty head tells the constructor to refuse the address.
    if ((!tls && url.scheme() != QLatin1String("http")) || url.host().isEmpty() || !isHttpToken(method))
        return {};
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // A host containing ':' can only be an IPv6 literal, which needs brackets.
    if (host.contains(':'))
        host = '[' + host + ']';
    const int port = url.port();
    if (port != -1 && port != (tls ? 443 : 80))
        host += ':' + QByteArray::number(port);
    // The checks run again after encoding, because only the final bytes go on the wire.
    if (!target.startsWith('/') || !isRequestTarget(target) || !isRequestTarget(host))
        return {};

    QByteArray head = method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const auto &[name, value] : headers) {
        // Headers that fail the syntax checks are skipped silently, and so are Host and
        // Connection, since the head sets both itself.
        if (!isHttpToken(name) || !isHttpFieldValue(value) || name.compare("Host", Qt::CaseInsensitive) == 0
            || name.compare("Connection", Qt::CaseInsensitive) == 0)
            continue;
        head += name + ": " + value + "\r\n";
    }
    // One request per connection: the end of a body never depends on reading the next answer.
    head += "Connection: close\r\n\r\n";
    return head;
}

CastUpstreamClient::CastUpstreamClient(const QByteArray &method, const QUrl &url, const CastHeaders &headers,
                                       const QSslConfiguration &tls, qint64 bufferBytes, QObject *parent)
    : QObject(parent)
    , m_request(castUpstreamRequestHead(method, url, headers))
    , m_headOnly(method == "HEAD")
{
    // The failure is queued so that it arrives after the constructor returns, once the caller has
    // connected to failed.
    if (m_request.isEmpty()) {
        QMetaObject::invokeMethod(
            this, [this] { fail(QStringLiteral("the address cannot be requested")); }, Qt::QueuedConnection);
        return;
    }
    const bool encrypted = url.scheme() == QLatin1String("https");
    QTcpSocket *socket = encrypted ? new QSslSocket(this) : new QTcpSocket(this);
    m_socket = socket;
    // A bounded read buffer stops the socket from reading far ahead of the receiver; setBufferSize
    // changes the bound later.
    socket->setReadBufferSize(bufferBytes);
    // Until a head is parsed, new bytes go to the head parser; after that they only wake the body
    // reader.
    connect(socket, &QTcpSocket::readyRead, this, [this] {
        if (m_haveResponse)
            Q_EMIT bodyReadable();
        else
            readHead();
    });
    connect(socket, &QTcpSocket::errorOccurred, this, &CastUpstreamClient::onSocketError);
    connect(socket, &QTcpSocket::disconnected, this, &CastUpstreamClient::onDisconnected);
    const quint16 port = quint16(url.port(encrypted ? 443 : 80));
    if (encrypted) {
        auto *ssl = static_cast<QSslSocket *>(socket);
        // Verified as any https request is: the configured authorities and the host's name.
        ssl->setSslConfiguration(tls);
        // The request is written only once the TLS handshake has finished.
        connect(ssl, &QSslSocket::encrypted, this, &CastUpstreamClient::sendRequest);
        ssl->connectToHostEncrypted(url.host(), port);
    } else {
        connect(socket, &QTcpSocket::connected, this, &CastUpstreamClient::sendRequest);
        socket->connectToHost(url.host(), port);
    }
}

CastUpstreamClient::~CastUpstreamClient()
{
    // abort disconnects from the socket first, so destruction emits no signals.
    abort();
}

void CastUpstreamClient::abort()
{
    m_failed = true;
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

void CastUpstreamClient::setBufferSize(qint64 bytes)
{
    if (m_socket)
        m_socket->setReadBufferSize(bytes);
}

void CastUpstreamClient::sendRequest()
{
    if (m_socket)
        m_socket->write(m_request);
}

void CastUpstreamClient::readHead()
{
    while (!m_haveResponse && !m_failed && m_socket) {
        // At most one byte past the limit is read, which is enough for the parser to report an
        // oversize head. With a 32000-byte buffer, up to 769 more bytes are read.
        const qint64 room = kCastUpstreamMaxHeadBytes + 1 - m_head.size();
        if (room > 0 && m_socket->bytesAvailable() > 0)
            m_head += m_socket->read(room);
        const CastHttpResponseParse parse = parseCastHttpResponse(m_head);
        switch (parse.state) {
        case CastHttpResponseParse::State::Incomplete:
            if (m_socket->bytesAvailable() > 0 && m_head.size() <= kCastUpstreamMaxHeadBytes)
                continue;
            return;
        case CastHttpResponseParse::State::Invalid:
            fail(QStringLiteral("invalid answer: ") + QString::fromLatin1(parse.error));
            return;
        case CastHttpResponseParse::State::Complete:
            break;
        }
        // Whatever follows the head stays in the buffer: either the next head or the start of the
        // body.
        m_head.remove(0, parse.consumed);
        if (parse.response.status < 200) {
            // Nothing was asked that a 101 could answer; other interim heads are skipped.
            if (parse.response.status == 101 || ++m_interimHeads > kMaxInterimHeads) {
                fail(QStringLiteral("invalid answer: unexpected interim answers"));
                return;
            }
            continue;
        }
        m_response = parse.response;
        // Body bytes read together with the head become m_pending, which readRaw hands out before
        // reading the socket.
        m_pending = std::exchange(m_head, {});
        const int status = m_response.status;
        // Answers to HEAD and 204 or 304 answers carry no body, so any stray bytes are dropped.
        if (m_headOnly || status == 204 || status == 304) {
            m_body = Body::Complete;
        } else if (m_response.chunked) {
            m_chunks.emplace();
        } else {
            // A contentLength of -1 leaves m_left negative, which means the body ends with the
            // connection.
            m_left = m_response.contentLength;
            if (m_left == 0)
                m_body = Body::Complete;
        }
        if (m_body == Body::Complete)
            m_pending.clear();
        m_haveResponse = true;
        // A receiver of responseReceived may delete this client, so the guard checks before going
        // on.
        const QPointer<CastUpstreamClient> alive(this);
        Q_EMIT responseReceived();
        // Data that has already arrived raises no new readyRead, so the reader is woken here.
        if (alive && m_body == Body::Open && (!m_pending.isEmpty() || (m_socket && m_socket->bytesAvailable() > 0)))
            Q_EMIT bodyReadable();
        return;
    }
}

qint64 CastUpstreamClient::readRaw(char *data, qint64 maxSize)
{
    if (!m_pending.isEmpty()) {
        const qint64 n = qMin<qint64>(maxSize, m_pending.size());
        std::memcpy(data, m_pending.constData(), size_t(n));
        m_pending.remove(0, n);
        return n;
    }
    if (!m_socket)
        return 0;
    return qMax<qint64>(0, m_socket->read(data, maxSize));
}

qint64 CastUpstreamClient::readBody(char *data, qint64 maxSize)
{
    qint64 total = 0;
    while (m_haveResponse && m_body == Body::Open && total < maxSize) {
        // A read never goes past the declared length: with m_left at 10 and maxSize at 4096, only
        // 10 bytes are requested.
        const qint64 room = m_left >= 0 ? qMin(maxSize - total, m_left) : maxSize - total;
        const qint64 n = readRaw(data + total, room);
        if (n <= 0)
            break;
        if (!m_chunks) {
            total += n;
            if (m_left >= 0 && (m_left -= n) == 0)
                m_body = Body::Complete;
            continue;
        }
        // Decoded in place: what is kept never lies after what is still to be read.
        QByteArrayView raw(data + total, n);
        qint64 kept = 0;
        while (!raw.isEmpty()) {
            const CastChunkedDecoder::Step step = m_chunks->next(raw);
            if (!step.data.isEmpty()) {
                std::memmove(data + total + kept, step.data.data(), size_t(step.data.size()));
                kept += step.data.size();
            }
            // The inner loop stops when the decoder takes no bytes from what is left.
            if (step.consumed == 0)
                break;
            raw = raw.sliced(step.consumed);
        }
        total += kept;
        if (m_chunks->isComplete())
            m_body = Body::Complete;
        else if (m_chunks->isInvalid())
            m_body = Body::Cut;
    }
    // Each read also checks whether the connection's end has ended the body.
    checkEnd();
    return total;
}

// The connection is gone and everything it brought has been read.
void CastUpstreamClient::checkEnd()
{
    if (!m_haveResponse || m_body != Body::Open || !m_pending.isEmpty())
        return;
    // The body is not over while the socket is still connected or still holds unread bytes.
    if (m_socket && (m_socket->state() != QAbstractSocket::UnconnectedState || m_socket->bytesAvailable() > 0))
        return;
    // Only a body framed by nothing may end with the connection.
    const bool closeDelimited = !m_chunks && m_left < 0;
    // A close-delimited body is Complete unless a real socket error occurred; a Content-Length or
    // chunked body that is still open at this point was cut short.
    m_body = closeDelimited && !m_socketFailed ? Body::Complete : Body::Cut;
}

void CastUpstreamClient::onSocketError()
{
    if (!m_socket)
        return;
    // The end of a body framed by the connection, or the server going away mid-answer: told apart
    // by the framing once the rest is read.
    if (m_socket->error() != QAbstractSocket::RemoteHostClosedError)
        m_socketFailed = true;
    if (!m_haveResponse) {
        fail(m_socket->errorString());
        return;
    }
    // After a real error the reader is woken so that its next readBody reaches checkEnd and marks
    // the body Cut. A normal remote close is handled by onDisconnected instead.
    if (m_socketFailed)
        Q_EMIT bodyReadable();
}

void CastUpstreamClient::onDisconnected()
{
    // Bytes already buffered may hold a whole head even though readyRead was not handled.
    if (!m_haveResponse) {
        // A server may close right after a complete head with nothing more to say.
        readHead();
        if (!m_haveResponse)
            fail(QStringLiteral("the server closed the connection without an answer"));
        return;
    }
    // One more wake-up lets the reader drain what is left and reach checkEnd.
    Q_EMIT bodyReadable();
}

void CastUpstreamClient::fail(const QString &why)
{
    // Because abort also sets m_failed, failed is emitted at most once, never after abort, and
    // never once a response has been reported.
    if (m_failed || m_haveResponse)
        return;
    m_failed = true;
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
    Q_EMIT failed(why);
}

} // namespace calyra
