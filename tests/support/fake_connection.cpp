/*
 * Serves one TCP client of the fake HTTP server. Bytes pile up in m_buffer, takeRequest cuts off
 * one complete request at a time, the dispatch callback turns it into a FakeResponse, and
 * startWriting and pump stream the answer in chunks as the socket drains. m_busy keeps one request
 * in flight: processBuffer stops while it is set, and finishResponse clears it and re-enters
 * processBuffer from the event loop. m_silent ends all further reading and writing once a fault or
 * close has been chosen. drop ends the connection and deletes it with deleteLater, whether the
 * socket disconnected or failed.
 */
#include "support/fake_connection.h"

#include "core/utils/clock.h"

#include <QTimer>
#include <QUrl>

namespace calyra::test {

namespace {

// Body bytes are written in slices of this size, so a huge body never goes to the socket in one
// call.
constexpr qsizetype chunkSize = 64 * 1024;
// Refill the socket only below this much unsent data, so huge bodies never sit in memory twice.
constexpr qint64 highWater = 4 * chunkSize;
// A request whose headers pass 1 MiB with no blank line yet is answered with 431 rather than
// buffered further.
constexpr qsizetype maxHeaderBytes = 1024 * 1024;

// Case-insensitive match of one whole token in a comma-separated header value: "Keep-Alive,
// Upgrade" holds "keep-alive", but "keep-alive-x" does not.
bool hasToken(const QByteArray &value, QByteArrayView token)
{
    for (const QByteArray &part : value.split(',')) {
        if (QByteArrayView(part.trimmed()).compare(token, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

FakeConnection::FakeConnection(QTcpSocket *socket, Dispatch dispatch, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_dispatch(std::move(dispatch))
{
    // Reparenting ties the socket's lifetime to this object, so deleteLater in drop frees both.
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, &FakeConnection::onReadyRead);
    // Each completed write calls pump to queue more body, which gives the back-pressure.
    connect(socket, &QTcpSocket::bytesWritten, this, &FakeConnection::pump);
    connect(socket, &QTcpSocket::disconnected, this, &FakeConnection::drop);
    // Only errors that leave the socket gone or closed end the connection; any other error is
    // ignored here.
    connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError || !m_socket
            || m_socket->state() == QAbstractSocket::UnconnectedState)
            drop();
    });
    // Bytes that arrived before readyRead was connected would raise no signal, so a zero-delay
    // timer reads them once construction has returned.
    if (socket->bytesAvailable() > 0)
        QTimer::singleShot(0, this, &FakeConnection::onReadyRead);
}

void FakeConnection::drop()
{
    // Silencing first makes pending timers and queued pump or processBuffer calls return at once;
    // disconnecting before abort keeps disconnected and errorOccurred from calling drop again.
    m_silent = true;
    m_out.clear();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
    deleteLater();
}

void FakeConnection::onReadyRead()
{
    if (!m_socket)
        return;
    m_buffer += m_socket->readAll();
    // A silent connection still drains the socket but throws the bytes away, so nothing is parsed
    // or answered.
    if (m_silent) {
        m_buffer.clear();
        return;
    }
    processBuffer();
}

void FakeConnection::processBuffer()
{
    // Pipelined requests are served one after another from the buffer; the loop stops while a
    // response is still being written or delayed.
    while (!m_busy && !m_silent && m_socket) {
        RecordedRequest request;
        bool closeAfter = false;
        if (!takeRequest(request, closeAfter))
            return;
        m_busy = true;
        // If the dispatch call destroys this object, the guarded pointer turns null and the method
        // returns without touching any member.
        const QPointer<FakeConnection> self(this);
        const FakeResponse response = m_dispatch(request);
        if (!self)
            return;
        const bool headOnly = request.method == "HEAD";
        // m_busy stays set during the delay, so no later request is read before this answer goes
        // out; the timer is parented here and dies with the connection.
        if (response.delayMs > 0) {
            auto *timer = new QTimer(this);
            timer->setSingleShot(true);
            timer->setTimerType(Qt::PreciseTimer);
            connect(timer, &QTimer::timeout, this, [this, timer, response, headOnly, closeAfter] {
                timer->deleteLater();
                respond(response, headOnly, closeAfter);
            });
            timer->start(response.delayMs);
            return;
        }
        respond(response, headOnly, closeAfter);
    }
}

// Takes one complete request off the buffer; false while more bytes are needed.
bool FakeConnection::takeRequest(RecordedRequest &request, bool &closeAfter)
{
    const qsizetype headerEnd = m_buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        if (m_buffer.size() > maxHeaderBytes)
            failRequest(431);
        return false;
    }
    // Splitting on '\n' and trimming each line also removes the '\r' of CRLF endings.
    const QList<QByteArray> lines = m_buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    // The request line must split into exactly three parts, e.g. "GET /a HTTP/1.1"; anything else
    // gets 400 and closes.
    if (requestLine.size() != 3) {
        failRequest(400);
        return false;
    }
    HeaderList headers;
    qint64 contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // Lines with no colon, or a colon at position 0, are skipped.
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        headers.emplaceBack(name, value);
        // A later Content-Length overrides an earlier one; a value that does not parse counts as
        // 0.
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            contentLength = value.toLongLong();
    }
    const qsizetype bodyStart = headerEnd + 4;
    // Waits for the whole body: with the header end at index 100 and Content-Length 50, the body
    // starts at 104, so 154 bytes must be buffered.
    if (m_buffer.size() - bodyStart < contentLength)
        return false;

    request.method = requestLine[0];
    const QByteArray target = requestLine[1];
    const QByteArray version = requestLine[2];
    const qsizetype questionMark = target.indexOf('?');
    const QByteArray rawPath = questionMark < 0 ? target : target.left(questionMark);
    request.rawPath = QString::fromLatin1(rawPath);
    // path is percent-decoded, while rawPath keeps the bytes exactly as sent.
    request.path = QUrl::fromPercentEncoding(rawPath);
    if (questionMark >= 0)
        request.query = QUrlQuery(QString::fromUtf8(target.mid(questionMark + 1)));
    request.headers = std::move(headers);
    request.body = m_buffer.mid(bodyStart, contentLength);
    request.receivedAtMs = Clock::nowMs();
    m_buffer.remove(0, bodyStart + contentLength);

    const QByteArray connection = request.header("Connection");
    // HTTP/1.0 closes unless the client asks for keep-alive; any other version stays open unless
    // it sends close.
    closeAfter = version == "HTTP/1.0" ? !hasToken(connection, "keep-alive") : hasToken(connection, "close");
    return true;
}

void FakeConnection::respond(const FakeResponse &response, bool headOnly, bool closeAfter)
{
    if (!m_socket || m_silent)
        return;
    // NoAnswer leaves the socket open but mute, so the client waits; CloseWithoutAnswer drops the
    // connection without sending a byte.
    switch (response.fault) {
    case FakeResponse::Fault::NoAnswer:
        m_silent = true;
        return;
    case FakeResponse::Fault::CloseWithoutAnswer:
        drop();
        return;
    default:
        startWriting(response, headOnly, closeAfter);
    }
}

void FakeConnection::startWriting(const FakeResponse &response, bool headOnly, bool closeAfter)
{
    // HEAD, 204, 304 and 1xx get no body bytes, yet for HEAD the Content-Length header still gives
    // the size of the body that a GET would get.
    const bool bodyless = headOnly || response.statusCode == 204 || response.statusCode == 304
        || (response.statusCode >= 100 && response.statusCode < 200);
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.statusCode) + ' ' + reasonPhrase(response.statusCode)
        + "\r\n";
    for (const auto &[name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    // With no length announced, only the close marks the end of the body, so the connection has to
    // close after it.
    if (!response.announceLength)
        closeAfter = true;
    else if (!response.hasHeader("Content-Length") && response.statusCode != 204 && response.statusCode != 304)
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    if (closeAfter)
        head += "Connection: close\r\n";
    head += "\r\n";

    m_out = bodyless ? QByteArray() : response.body;
    m_outPos = 0;
    m_outEnd = m_out.size();
    switch (response.fault) {
    case FakeResponse::Fault::CloseMidBody:
        // For a 1000-byte body only 500 bytes go out: CloseMidBody then closes, and
        // NeverFinishBody keeps the socket open and says nothing more.
        m_outEnd = m_out.size() / 2;
        m_after = After::Close;
        break;
    case FakeResponse::Fault::NeverFinishBody:
        m_outEnd = m_out.size() / 2;
        m_after = After::StaySilent;
        break;
    default:
        m_after = closeAfter ? After::Close : After::NextRequest;
    }
    m_socket->write(head);
    pump();
}

void FakeConnection::pump()
{
    // bytesWritten also fires between responses; m_busy false makes those calls do nothing.
    if (!m_socket || !m_busy || m_silent)
        return;
    // Writes 64 KiB slices only while less than 256 KiB is queued; the next bytesWritten resumes
    // from m_outPos.
    while (m_outPos < m_outEnd && m_socket->bytesToWrite() < highWater) {
        const qsizetype n = qMin(chunkSize, m_outEnd - m_outPos);
        m_socket->write(m_out.constData() + m_outPos, n);
        m_outPos += n;
    }
    // An empty or bodyless answer finishes right after its head is queued.
    if (m_outPos >= m_outEnd)
        finishResponse();
}

void FakeConnection::finishResponse()
{
    m_out.clear();
    m_outPos = m_outEnd = 0;
    switch (m_after) {
    case After::Close:
        m_silent = true;
        // Sends what is still queued, then closes; `disconnected` deletes this connection.
        m_socket->disconnectFromHost();
        return;
    case After::StaySilent:
        m_silent = true;
        return;
    case After::NextRequest:
        m_busy = false;
        // Going through the event loop keeps processBuffer from being re-entered from inside its
        // own respond and pump call chain.
        QTimer::singleShot(0, this, &FakeConnection::processBuffer);
        return;
    }
}

void FakeConnection::failRequest(int status)
{
    // Busy and an empty buffer stop any further parsing; the error goes out with Connection: close
    // and then the socket closes.
    m_busy = true;
    m_buffer.clear();
    FakeResponse response = FakeResponse::status(status);
    startWriting(response, false, true);
}

} // namespace calyra::test
