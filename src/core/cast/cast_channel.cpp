/*
 * Runs one device connection over a QSslSocket. open() awaits the TLS handshake through a
 * CastPendingReply, then sends CONNECT and starts the ping timer and the silence watchdog.
 * Incoming bytes go through CastFrameReader. handleFrame parses each frame as JSON, answers PING,
 * treats the platform's CLOSE as loss, resolves pending requests by requestId, and emits every
 * other message. request() registers a numbered CastPendingReply in m_pending and suspends until
 * it settles. close(), fail() and the destructor share m_ended, so shutdown runs only once and
 * every waiting reply is rejected.
 */
#include "core/cast/cast_channel.h"

#include "core/cast/cast_error.h"
#include "core/cast/cast_frame_reader.h"
#include "core/cast/cast_frame_writer.h"
#include "core/cast/cast_messages.h"
#include "core/reactive/next_emission.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

namespace calyra {

Q_LOGGING_CATEGORY(lcCastChannel, "calyra.cast.channel")

void CastPendingReply::resolve(const CastInbound &reply)
{
    // Once settled, later calls are ignored; for example, a timeout that fires after the reply has
    // arrived changes nothing.
    if (m_settled)
        return;
    m_reply = reply;
    settle();
}

void CastPendingReply::reject(const QString &error)
{
    if (m_settled)
        return;
    m_error = error;
    settle();
}

void CastPendingReply::settle()
{
    m_settled = true;
    // m_settled is set before the queued emission, so a second resolve or reject arriving before
    // the event loop runs is dropped.
    QMetaObject::invokeMethod(this, &CastPendingReply::settled, Qt::QueuedConnection);
}

CastChannel::CastChannel(QObject *parent)
    : QObject(parent)
    , m_reader(std::make_unique<CastFrameReader>())
{
}

CastChannel::~CastChannel()
{
    // Set first so the fail() triggered by aborting the socket below returns at once, and lost is
    // not emitted during destruction.
    m_ended = true;
    // A coroutine waiting on a reply must still resume and learn the channel is gone, or its
    // frame and its callers' frames stay suspended for ever: the replies outlive the channel.
    const auto waiting = findChildren<CastPendingReply *>(Qt::FindDirectChildrenOnly);
    for (CastPendingReply *reply : waiting) {
        // Detaching keeps the QObject destructor from deleting them; each resumed coroutine
        // deletes its own reply with deleteLater.
        reply->setParent(nullptr);
        reply->reject(tr("the connection was closed"));
    }
    if (m_socket)
        m_socket->abort();
}

QHostAddress CastChannel::localAddress() const
{
    if (!m_socket)
        return {};
    const QHostAddress local = m_socket->localAddress();
    bool mapped = false;
    const quint32 ipv4 = local.toIPv4Address(&mapped);
    return mapped ? QHostAddress(ipv4) : local;
}

QCoro::Task<> CastChannel::open(QHostAddress address, quint16 port)
{
    // m_socket is never reset to null, so a channel opens at most once, even after close() or a
    // failed open.
    if (m_socket)
        throw CastError(tr("the connection is already open"));
    m_socket = new QSslSocket(this);
    // The device's certificate is self-signed, short-lived and names the device's id, not its
    // address: it cannot be verified. This socket alone accepts it; the default stays strict.
    QSslConfiguration tls = m_socket->sslConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_socket->setSslConfiguration(tls);

    // The handshake connections use outcome as their context, so deleting it later disconnects
    // them.
    auto *outcome = new CastPendingReply(this);
    connect(m_socket, &QSslSocket::encrypted, outcome, [outcome] { outcome->resolve({}); });
    connect(m_socket, &QAbstractSocket::errorOccurred, outcome,
            [this, outcome](QAbstractSocket::SocketError) { outcome->reject(m_socket->errorString()); });
    // Parented to outcome. Whichever comes first among encrypted, errorOccurred and this timer
    // settles it; the others are ignored.
    Clock::startTimer(outcome, connectTimeout,
                      [outcome] { outcome->reject(tr("no answer within %1 s").arg(connectTimeout.count() / 1000)); });
    const QString host = address.toString();
    m_socket->connectToHostEncrypted(host, port);

    // Checks after resuming that the channel still exists; if it was destroyed, its destructor has
    // already rejected outcome, and the coroutine returns without touching members.
    QPointer<CastChannel> self(this);
    co_await nextEmission(outcome, &CastPendingReply::settled);
    const QString error = outcome->error();
    // Deleting outcome also removes its timer and the handshake-time socket connections.
    outcome->deleteLater();
    if (!self)
        co_return;
    if (!error.isEmpty()) {
        // The socket stays allocated after the abort, which is why a later open() reports that the
        // connection is already open.
        m_socket->abort();
        throw CastError(tr("device unreachable (%1)").arg(error));
    }

    // Must come before the CONNECT below, because send() drops everything while m_open is false.
    m_open = true;
    // Messages are small and each waits for an answer: Nagle would hold one back until the
    // device's delayed acknowledgement of the one before (40 ms on Linux).
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // These handlers are connected only once the handshake has succeeded; errors before that reach
    // outcome instead.
    connect(m_socket, &QSslSocket::readyRead, this, &CastChannel::onReadyRead);
    connect(m_socket, &QAbstractSocket::disconnected, this, [this] { fail(tr("the device closed the connection")); });
    connect(m_socket, &QAbstractSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError) { fail(m_socket->errorString()); });
    const QJsonObject connectMessage = cast::typeOnly(QStringLiteral("CONNECT"));
    send(cast::connectionNamespace, cast::platformId, connectMessage);
    // Started here so that a device that never sends anything fails after deadAfter (15 s).
    touchWatchdog();
    armPing();
    // Bytes may have arrived together with the end of the handshake.
    if (m_socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &CastChannel::onReadyRead, Qt::QueuedConnection);
}

void CastChannel::send(const QString &nameSpace, const QString &destination, const QJsonObject &payload)
{
    // Silently drops the message when the channel is not open; callers get no error.
    if (!m_open)
        return;
    CastFrame frame;
    frame.sourceId = cast::senderId;
    frame.destinationId = destination;
    frame.nameSpace = nameSpace;
    frame.payload = QJsonDocument(payload).toJson(QJsonDocument::Compact);
    const QByteArray bytes = encodeCastFrame(frame);
    // An empty encoding means the frame is too large. The message is only logged, so a request
    // sent this way ends by its timeout.
    if (bytes.isEmpty()) {
        qCWarning(lcCastChannel) << "message too large to send:" << payload.value(QLatin1String("type")).toString();
        return;
    }
    m_socket->write(bytes);
}

QCoro::Task<CastInbound> CastChannel::request(QString nameSpace, QString destination, QJsonObject payload,
                                              Clock::Duration timeout)
{
    if (!m_open)
        throw CastError(tr("not connected to the device"));
    // Ids start at 1 and only grow; 0 is left for unsolicited messages, which handleFrame never
    // matches.
    const qint64 id = m_nextRequestId++;
    payload.insert(QStringLiteral("requestId"), id);
    auto *pending = new CastPendingReply(this);
    m_pending.insert(id, pending);
    const QString type = payload.value(QLatin1String("type")).toString();
    // Parented to pending so it dies with it. The seconds are whole: a 2500 ms timeout reads as "2
    // s".
    Clock::startTimer(pending, timeout, [pending, type, timeout] {
        pending->reject(tr("no answer to %1 within %2 s").arg(type).arg(timeout.count() / 1000));
    });
    send(nameSpace, destination, payload);

    QPointer<CastChannel> self(this);
    co_await nextEmission(pending, &CastPendingReply::settled);
    const QString error = pending->error();
    CastInbound reply = pending->reply();
    pending->deleteLater();
    // The channel is gone, so m_pending must not be touched; the error is the one the destructor
    // gave.
    if (!self)
        throw CastError(error);
    // Removes the entry only after it settles; if settleAll already emptied the table, this does
    // nothing.
    m_pending.remove(id);
    if (!error.isEmpty())
        throw CastError(error);
    co_return reply;
}

void CastChannel::close()
{
    // close() and fail() share m_ended, so whichever runs first decides; close() never emits lost.
    if (m_ended)
        return;
    m_ended = true;
    shutDown(tr("the connection was closed"));
    // Unlike abort(), this lets writes already queued, such as pending sends, go out before the
    // socket closes.
    if (m_socket)
        m_socket->disconnectFromHost();
}

void CastChannel::fail(const QString &reason)
{
    if (m_ended)
        return;
    m_ended = true;
    qCInfo(lcCastChannel) << "connection lost:" << reason;
    shutDown(tr("connection lost: %1").arg(reason));
    if (m_socket)
        m_socket->abort();
    // Emitted last, so handlers find the channel closed and every pending request already
    // rejected.
    Q_EMIT lost(reason);
}

void CastChannel::shutDown(const QString &pendingError)
{
    m_open = false;
    // Deleting the timers stops the ping and the watchdog; their QPointer members become null.
    delete m_pingTimer;
    delete m_watchdog;
    settleAll(pendingError);
}

void CastChannel::settleAll(const QString &error)
{
    // Empties the table before rejecting. Entries are QPointers, so replies already deleted are
    // skipped.
    const auto pending = std::exchange(m_pending, {});
    for (const auto &reply : pending) {
        if (reply)
            reply->reject(error);
    }
}

void CastChannel::touchWatchdog()
{
    // Each call replaces the deadline, so failure comes deadAfter after the last received bytes:
    // data at 0 s and 10 s, then silence, fails at 25 s.
    if (m_watchdog)
        m_watchdog->deleteLater();
    m_watchdog = Clock::startTimer(this, deadAfter, [this] {
        fail(tr("no answer from the device for %1 s").arg(deadAfter.count() / 1000));
    });
}

void CastChannel::armPing()
{
    // Called from the firing timer's own callback, so the old timer goes by deleteLater rather
    // than delete.
    if (m_pingTimer)
        m_pingTimer->deleteLater();
    m_pingTimer = Clock::startTimer(this, pingInterval, [this] {
        const QJsonObject ping = cast::typeOnly(QStringLiteral("PING"));
        send(cast::heartbeatNamespace, cast::platformId, ping);
        armPing();
    });
}

void CastChannel::onReadyRead()
{
    // A queued call from open() may arrive after shutdown; nothing is read then.
    if (!m_open)
        return;
    const QByteArray bytes = m_socket->readAll();
    if (bytes.isEmpty())
        return;
    // Any bytes count as a sign of life, not only heartbeats.
    touchWatchdog();
    // Frames decoded before a break in the stream are still handled, and fail() follows only after
    // them.
    const bool intact = m_reader->feed(bytes);
    const QList<CastFrame> frames = m_reader->takeFrames();
    QPointer<CastChannel> self(this);
    for (const CastFrame &frame : frames) {
        // A frame can end the channel (a CLOSE), or a messageReceived slot can destroy it; the
        // remaining frames are dropped.
        if (!self || !m_open)
            return;
        handleFrame(frame);
    }
    if (self && !intact)
        fail(m_reader->error());
}

void CastChannel::handleFrame(const CastFrame &frame)
{
    if (frame.binary) {
        qCDebug(lcCastChannel) << "ignored a binary message on" << frame.nameSpace;
        return;
    }
    // The payload comes from the device, so anything that does not parse as a JSON object is
    // logged and dropped.
    const auto parsed = JsonValue::tryParse(QByteArrayView(frame.payload));
    if (!parsed || !parsed->isObject()) {
        qCWarning(lcCastChannel) << "ignored a message that is not a JSON object on" << frame.nameSpace;
        return;
    }
    CastInbound message;
    message.nameSpace = frame.nameSpace;
    message.sourceId = frame.sourceId;
    message.payload = *parsed;
    message.type = (*parsed)["type"].toString();
    // A missing or non-integer requestId falls back to 0, which makes the message unsolicited.
    message.requestId = (*parsed)["requestId"].toInt(0);

    if (message.nameSpace == cast::heartbeatNamespace) {
        // Heartbeats are answered to their sender and never reach messageReceived.
        if (message.type == QLatin1String("PING")) {
            const QJsonObject pong = cast::typeOnly(QStringLiteral("PONG"));
            send(cast::heartbeatNamespace, frame.sourceId, pong);
        }
        return;
    }
    // Only a CLOSE from the platform ends the channel; a CLOSE from another source passes on as an
    // ordinary message.
    if (message.nameSpace == cast::connectionNamespace && message.type == QLatin1String("CLOSE")
        && message.sourceId == cast::platformId) {
        fail(tr("the device closed the connection"));
        return;
    }
    if (message.requestId > 0) {
        // An id with no pending entry, for example after a timeout, is ignored. Resolving only
        // queues the waiter's resumption, so messageReceived handlers see a reply before the
        // requester continues.
        if (const auto pending = m_pending.value(message.requestId))
            pending->resolve(message);
    }
    Q_EMIT messageReceived(message);
}

} // namespace calyra
