#include "core/cast/cast_upstream_transfer.h"

#include "core/api/url_origin.h"
#include "core/cast/cast_http_head.h"
#include "core/utils/clock.h"

#include <QNetworkRequest>

namespace calyra {

namespace {

using namespace std::chrono_literals;

// What waits in memory per transfer: the reply's buffer (see CastTransferBudget) plus at most
// this much queued for the receiver's socket.
constexpr qint64 kClientHighWater = 128 * 1024;
constexpr qint64 kChunkBytes = 64 * 1024;
constexpr int kMaxRedirects = 5;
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
                                           const QByteArray &range, QTcpSocket *client,
                                           const CastProxyContext &context, QObject *parent)
    : QObject(parent)
    , m_stream(stream)
    , m_head(method == "HEAD")
    , m_range(range)
    , m_client(client)
    , m_context(context)
{
    connect(client, &QTcpSocket::bytesWritten, this, &CastUpstreamTransfer::pump);
    if (m_context.budget)
        m_context.budget->join();
    m_answerTimer = Clock::startTimer(this, kAnswerTimeout, [this] {
        m_answerTimer = nullptr;
        m_timedOut = true;
        if (m_reply)
            m_reply->abort();
    });
    send(m_stream.upstream, kMaxRedirects);
}

CastUpstreamTransfer::~CastUpstreamTransfer()
{
    leaveBudget();
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void CastUpstreamTransfer::send(const QUrl &url, int redirectsLeft)
{
    m_url = url;
    m_redirectsLeft = redirectsLeft;
    const QString server = m_context.serverOrigin ? m_context.serverOrigin() : QString();
    const bool onServer = !server.isEmpty() && originOf(url) == server;
    // Along a redirect that leaves the stream's origin no registered header follows.
    const bool onStreamOrigin = originOf(url) == originOf(m_stream.upstream);

    QNetworkRequest request(url);
    // Followed by hand, so a redirect to another origin never carries the token.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // The bytes go on as they came, so Content-Length and Content-Range stay true.
    request.setRawHeader("Accept-Encoding", "identity");
    for (const auto &[name, value] : m_stream.headers) {
        if (isOneOf(name, {"Host", "Connection", "Content-Length", "Transfer-Encoding", "Range", "Accept-Encoding"})
            || value.contains('\r') || value.contains('\n'))
            continue;
        const bool isAuthorization = name.compare("Authorization", Qt::CaseInsensitive) == 0;
        if (isAuthorization ? onServer : onStreamOrigin)
            request.setRawHeader(name, value);
    }
    if (!m_range.isEmpty())
        request.setRawHeader("Range", m_range);

    QNetworkReply *reply = m_head ? m_context.network->head(request) : m_context.network->get(request);
    m_bufferBytes = m_context.budget ? m_context.budget->replyBufferBytes() : kClientHighWater;
    reply->setReadBufferSize(m_bufferBytes);
    m_reply = reply;
    connect(reply, &QNetworkReply::metaDataChanged, this, &CastUpstreamTransfer::onMetaData);
    connect(reply, &QNetworkReply::readyRead, this, &CastUpstreamTransfer::pump);
    connect(reply, &QNetworkReply::finished, this, &CastUpstreamTransfer::onFinished);
}

void CastUpstreamTransfer::onMetaData()
{
    if (m_headSent || m_done || !m_reply)
        return;
    const QVariant statusValue = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusValue.isValid())
        return;
    const int status = statusValue.toInt();
    if (isRedirect(status)) {
        const QUrl location = m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        const QUrl target = m_url.resolved(location);
        const bool followable = location.isValid() && m_redirectsLeft > 0
                                && (target.scheme() == QLatin1String("http") || target.scheme() == QLatin1String("https"));
        if (followable) {
            dropReply();
            send(target, m_redirectsLeft - 1);
        } else {
            answerWithoutBody(502);
        }
        return;
    }
    if (m_answerTimer) {
        delete m_answerTimer;
        m_answerTimer = nullptr;
    }
    if (!carriesBody(status)) {
        CastHeaders headers;
        if (status == 416 && m_reply->hasRawHeader("Content-Range"))
            headers.emplaceBack("Content-Range", m_reply->rawHeader("Content-Range"));
        answerWithoutBody(status, headers);
        return;
    }
    startBody(status);
}

void CastUpstreamTransfer::startBody(int status)
{
    CastHeaders headers;
    for (QByteArrayView name : {"Content-Type", "Content-Range", "Accept-Ranges", "Content-Encoding"}) {
        const QByteArray value = m_reply->rawHeader(name.toByteArray());
        if (!value.isEmpty())
            headers.emplaceBack(name.toByteArray(), value);
    }
    bool known = false;
    const qint64 length = m_reply->rawHeader("Content-Length").trimmed().toLongLong(&known);
    m_length = known && length >= 0 ? length : -1;
    if (m_length >= 0)
        headers.emplaceBack("Content-Length", QByteArray::number(m_length));
    // Without a length and without chunked encoding, the end of the connection ends the body.
    const bool closeDelimited = m_length < 0 && !m_head;
    m_client->write(castResponseHead(status, headers, closeDelimited));
    m_headSent = true;
    if (m_head) {
        finish(Outcome::Complete);
        return;
    }
    pump();
}

void CastUpstreamTransfer::answerWithoutBody(int status, const CastHeaders &headers)
{
    CastHeaders all = headers;
    all.emplaceBack("Content-Length", "0");
    if (m_client)
        m_client->write(castResponseHead(status, all, false));
    m_headSent = true;
    finish(Outcome::Complete);
}

void CastUpstreamTransfer::onFinished()
{
    if (m_done || !m_reply)
        return;
    if (!m_headSent) {
        onMetaData();
        if (m_done || !m_reply)
            return;
        if (!m_headSent) {
            const bool timedOut = m_timedOut || m_reply->error() == QNetworkReply::TimeoutError;
            answerWithoutBody(timedOut ? 504 : 502);
            return;
        }
    }
    pump();
}

void CastUpstreamTransfer::pump()
{
    if (!m_headSent || m_done || !m_reply || !m_client)
        return;
    // Follows the budget as other transfers start and end.
    if (m_context.budget && m_context.budget->replyBufferBytes() != m_bufferBytes) {
        m_bufferBytes = m_context.budget->replyBufferBytes();
        m_reply->setReadBufferSize(m_bufferBytes);
    }
    while (m_client->bytesToWrite() < kClientHighWater) {
        QByteArray chunk = m_reply->read(kChunkBytes);
        if (chunk.isEmpty())
            break;
        // Never more than announced: the receiver frames the next answer by it.
        if (m_length >= 0 && m_sent + chunk.size() > m_length)
            chunk.truncate(m_length - m_sent);
        m_client->write(chunk);
        m_sent += chunk.size();
    }
    if (m_reply->isFinished() && m_reply->bytesAvailable() == 0) {
        const bool whole = m_reply->error() == QNetworkReply::NoError && (m_length < 0 || m_sent == m_length);
        finish(!whole ? Outcome::Broken : m_length < 0 ? Outcome::CloseConnection : Outcome::Complete);
    }
}

void CastUpstreamTransfer::finish(Outcome outcome)
{
    if (m_done)
        return;
    m_done = true;
    leaveBudget();
    if (m_answerTimer) {
        delete m_answerTimer;
        m_answerTimer = nullptr;
    }
    dropReply();
    Q_EMIT finished(outcome);
}

void CastUpstreamTransfer::leaveBudget()
{
    if (m_context.budget && !m_leftBudget)
        m_context.budget->leave();
    m_leftBudget = true;
}

// Deleting a reply still under way aborts it; aborting inside its own signal upsets QNetworkReply.
void CastUpstreamTransfer::dropReply()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->deleteLater();
}

} // namespace calyra
