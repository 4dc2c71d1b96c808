#include "core/cast/cast_upstream_transfer.h"

#include "core/api/url_origin.h"
#include "core/cast/cast_hls_rewrite.h"
#include "core/cast/cast_http_head.h"
#include "core/utils/clock.h"

#include <QLoggingCategory>

namespace calyra {

namespace {

Q_LOGGING_CATEGORY(lcCastProxy, "calyra.cast.proxy", QtWarningMsg)

using namespace std::chrono_literals;

// What waits in memory per transfer: the upstream socket's read buffer (see CastTransferBudget)
// plus at most this much queued for the receiver's socket.
constexpr qint64 kClientHighWater = 128 * 1024;
constexpr qint64 kChunkBytes = 64 * 1024;
constexpr int kMaxRedirects = 5;
// A playlist is held whole to be rewritten; a real one is a small fraction of this.
constexpr qsizetype kMaxPlaylistBytes = 4 * 1024 * 1024;
// For the upstream to start answering; once it does, the receiver's reading sets the pace.
constexpr auto kAnswerTimeout = 15s;

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool carriesBody(int status)
{
    return status == 200 || status == 203 || status == 206;
}

bool isOneOf(QByteArrayView name, std::initializer_list<QByteArrayView> names)
{
    for (QByteArrayView candidate : names) {
        if (name.compare(candidate, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

CastUpstreamTransfer::CastUpstreamTransfer(const CastProxyEntry &stream, const QByteArray &method,
                                           const QByteArray &range, QTcpSocket *client, const CastProxyContext &context,
                                           QObject *parent)
    : QObject(parent)
    , m_stream(stream)
    , m_head(method == "HEAD")
    // A playlist is always read whole: it is rewritten, so a range of the original means nothing.
    , m_range(stream.kind == CastProxyEntry::Kind::Playlist ? QByteArray() : range)
    , m_client(client)
    , m_context(context)
{
    connect(client, &QTcpSocket::bytesWritten, this, &CastUpstreamTransfer::pump);
    if (m_context.budget)
        m_context.budget->join();
    m_answerTimer = Clock::startTimer(this, kAnswerTimeout, [this] {
        m_answerTimer = nullptr;
        dropUpstream();
        answerWithoutBody(504);
    });
    send(m_stream.upstream, kMaxRedirects);
}

CastUpstreamTransfer::~CastUpstreamTransfer()
{
    leaveBudget();
    // Deleting the client aborts its connection.
    delete m_upstream;
}

void CastUpstreamTransfer::cancel()
{
    m_phase = Phase::Done;
    leaveBudget();
    delete m_answerTimer;
    m_answerTimer = nullptr;
    if (m_client)
        m_client->disconnect(this);
    dropUpstream();
}

void CastUpstreamTransfer::send(const QUrl &url, int redirectsLeft)
{
    m_url = url;
    m_redirectsLeft = redirectsLeft;
    // Read at each request: the configured server may have changed since the registration.
    const QString server = m_context.serverOrigin ? m_context.serverOrigin() : QString();
    const bool onServer = !server.isEmpty() && originOf(url) == server;
    // Along a redirect that leaves the stream's origin no registered header follows.
    const bool onStreamOrigin = originOf(url) == originOf(m_stream.upstream);

    // The bytes go on as they came, so Content-Length and Content-Range stay true.
    CastHeaders headers = {{"Accept-Encoding", "identity"}};
    for (const auto &[name, value] : m_stream.headers) {
        if (isOneOf(name, {"Host", "Connection", "Content-Length", "Transfer-Encoding", "Range", "Accept-Encoding"})
            || value.contains('\r') || value.contains('\n'))
            continue;
        const bool isAuthorization = name.compare("Authorization", Qt::CaseInsensitive) == 0;
        if (isAuthorization ? onServer : onStreamOrigin)
            headers.emplaceBack(name, value);
    }
    if (!m_range.isEmpty())
        headers.emplaceBack("Range", m_range);

    const bool playlist = m_stream.kind == CastProxyEntry::Kind::Playlist;
    const QByteArray method = m_head && !playlist ? "HEAD" : "GET";
    m_bufferBytes = m_context.budget ? m_context.budget->readAheadBytes() : kChunkBytes;
    m_upstream = new CastUpstreamClient(method, url, headers, m_context.tls, m_bufferBytes, this);
    connect(m_upstream, &CastUpstreamClient::responseReceived, this, &CastUpstreamTransfer::onResponse);
    connect(m_upstream, &CastUpstreamClient::bodyReadable, this, &CastUpstreamTransfer::pump);
    connect(m_upstream, &CastUpstreamClient::failed, this, [this](const QString &why) {
        qCWarning(lcCastProxy) << "upstream request failed:" << why;
        onFailed();
    });
}

void CastUpstreamTransfer::onResponse()
{
    if (m_phase != Phase::Asking || !m_upstream)
        return;
    const CastHttpResponse response = m_upstream->response();
    const int status = response.status;
    if (isRedirect(status)) {
        const QUrl location = QUrl::fromEncoded(response.header("Location"), QUrl::TolerantMode);
        const QUrl target = m_url.resolved(location);
        const bool followable = !response.header("Location").isEmpty() && location.isValid() && m_redirectsLeft > 0
            && (target.scheme() == QLatin1String("http") || target.scheme() == QLatin1String("https"));
        dropUpstream();
        if (followable)
            send(target, m_redirectsLeft - 1);
        else
            answerWithoutBody(502);
        return;
    }
    // A playlist has to arrive whole within the time allowed for an answer.
    if (m_stream.kind == CastProxyEntry::Kind::Playlist && (status == 200 || status == 203)) {
        m_phase = Phase::Collecting;
        m_playlistType = response.header("Content-Type");
        pump();
        return;
    }
    delete m_answerTimer;
    m_answerTimer = nullptr;
    if (!carriesBody(status)) {
        CastHeaders headers;
        if (status == 416 && !response.header("Content-Range").isEmpty())
            headers.emplaceBack("Content-Range", response.header("Content-Range"));
        dropUpstream();
        answerWithoutBody(status, headers);
        return;
    }
    startBody(response);
}

void CastUpstreamTransfer::onFailed()
{
    dropUpstream();
    // After the head the receiver has to see the answer cut.
    if (m_phase == Phase::Streaming)
        finish(Outcome::Broken);
    else
        answerWithoutBody(502);
}

void CastUpstreamTransfer::startBody(const CastHttpResponse &response)
{
    CastHeaders headers;
    for (QByteArrayView name : {"Content-Type", "Content-Range", "Accept-Ranges", "Content-Encoding"}) {
        const QByteArray value = response.header(name);
        if (!value.isEmpty())
            headers.emplaceBack(name.toByteArray(), value);
    }
    m_length = response.chunked ? -1 : response.contentLength;
    if (m_length >= 0)
        headers.emplaceBack("Content-Length", QByteArray::number(m_length));
    // Without a length (and we send no chunked encoding) the end of the connection ends the body.
    const bool closeDelimited = m_length < 0 && !m_head;
    m_client->write(castResponseHead(response.status, headers, closeDelimited));
    m_phase = Phase::Streaming;
    if (m_head) {
        dropUpstream();
        finish(Outcome::Complete);
        return;
    }
    pump();
}

void CastUpstreamTransfer::answerWithoutBody(int status, const CastHeaders &headers)
{
    if (m_phase == Phase::Done)
        return;
    CastHeaders all = headers;
    all.emplaceBack("Content-Length", "0");
    if (m_client)
        m_client->write(castResponseHead(status, all, false));
    finish(Outcome::Complete);
}

void CastUpstreamTransfer::pump()
{
    if (!m_upstream || !m_client || (m_phase != Phase::Streaming && m_phase != Phase::Collecting))
        return;
    // Writing flushes, and a flush reports bytes written from inside this loop.
    if (m_pumping) {
        m_pumpAgain = true;
        return;
    }
    const QPointer<CastUpstreamTransfer> alive(this);
    m_pumping = true;
    do {
        m_pumpAgain = false;
        if (m_phase == Phase::Collecting)
            collect();
        else
            stream();
    } while (alive && m_pumpAgain && m_upstream);
    if (alive)
        m_pumping = false;
}

void CastUpstreamTransfer::stream()
{
    // Follows the budget as other transfers start and end.
    if (m_context.budget && m_context.budget->readAheadBytes() != m_bufferBytes) {
        m_bufferBytes = m_context.budget->readAheadBytes();
        m_upstream->setBufferSize(m_bufferBytes);
    }
    while (m_client && m_client->bytesToWrite() < kClientHighWater) {
        QByteArray chunk(kChunkBytes, Qt::Uninitialized);
        qint64 n = m_upstream->readBody(chunk.data(), chunk.size());
        // Never more than announced: the receiver frames the next answer by it.
        if (m_length >= 0)
            n = qMin(n, m_length - m_sent);
        if (n <= 0)
            break;
        m_sent += n;
        // A nearly full chunk is handed to the socket as it is; a small one is copied, so a
        // trickle queued for a slow receiver does not hold a whole chunk per piece.
        if (n >= kChunkBytes * 3 / 4) {
            chunk.truncate(n);
            m_client->write(chunk);
        } else {
            m_client->write(chunk.constData(), n);
        }
        m_client->flush();
        if (!m_upstream)
            return;
    }
    if (!m_upstream || !m_client)
        return;
    const CastUpstreamClient::Body body = m_upstream->body();
    if (body == CastUpstreamClient::Body::Open && !(m_length >= 0 && m_sent == m_length))
        return;
    const bool whole = body != CastUpstreamClient::Body::Cut && (m_length < 0 || m_sent == m_length);
    dropUpstream();
    finish(!whole ? Outcome::Broken : m_length < 0 ? Outcome::CloseConnection : Outcome::Complete);
}

void CastUpstreamTransfer::collect()
{
    while (true) {
        const qsizetype before = m_playlist.size();
        m_playlist.resize(before + kChunkBytes);
        const qint64 n = m_upstream->readBody(m_playlist.data() + before, kChunkBytes);
        m_playlist.resize(before + qMax<qint64>(0, n));
        if (m_playlist.size() > kMaxPlaylistBytes) {
            qCWarning(lcCastProxy) << "playlist larger than" << kMaxPlaylistBytes << "bytes refused";
            dropUpstream();
            answerWithoutBody(502);
            return;
        }
        if (n <= 0)
            break;
    }
    switch (m_upstream->body()) {
    case CastUpstreamClient::Body::Open:
        return;
    case CastUpstreamClient::Body::Cut:
        dropUpstream();
        answerWithoutBody(502);
        return;
    case CastUpstreamClient::Body::Complete:
        dropUpstream();
        servePlaylist();
        return;
    }
}

void CastUpstreamTransfer::servePlaylist()
{
    const CastHeaders streamHeaders = m_stream.headers;
    const auto registerFound = m_context.registerFound;
    auto proxied = [&](const QUrl &target, HlsReference kind) -> QUrl {
        if (!registerFound)
            return {};
        auto entry = std::make_shared<CastProxyEntry>();
        entry->kind = kind == HlsReference::Playlist ? CastProxyEntry::Kind::Playlist : CastProxyEntry::Kind::Stream;
        entry->upstream = target;
        // Headers (the bearer above all) stay with the origin they were registered for.
        if (originOf(target) == originOf(m_stream.upstream))
            entry->headers = streamHeaders;
        return registerFound(std::move(entry));
    };
    const QByteArray body = rewriteHlsPlaylist(m_playlist, m_url, proxied);
    m_playlist.clear();
    const QByteArray type = m_playlistType.isEmpty() ? QByteArray("application/x-mpegURL") : m_playlistType;
    const CastHeaders headers = {{"Content-Type", type},
                                 {"Content-Length", QByteArray::number(body.size())},
                                 {"Cache-Control", "no-store"}};
    if (m_client) {
        m_client->write(castResponseHead(200, headers, false));
        if (!m_head)
            m_client->write(body);
    }
    finish(Outcome::Complete);
}

void CastUpstreamTransfer::finish(Outcome outcome)
{
    if (m_phase == Phase::Done)
        return;
    m_phase = Phase::Done;
    leaveBudget();
    delete m_answerTimer;
    m_answerTimer = nullptr;
    dropUpstream();
    Q_EMIT finished(outcome);
}

void CastUpstreamTransfer::leaveBudget()
{
    if (m_context.budget && !m_leftBudget)
        m_context.budget->leave();
    m_leftBudget = true;
}

// The client may be inside one of its own signals: it is deleted at the next turn of the event loop.
void CastUpstreamTransfer::dropUpstream()
{
    if (!m_upstream)
        return;
    CastUpstreamClient *upstream = m_upstream;
    m_upstream = nullptr;
    upstream->disconnect(this);
    // At once: the upstream should not go on sending what nobody will read.
    upstream->abort();
    upstream->deleteLater();
}

} // namespace calyra
