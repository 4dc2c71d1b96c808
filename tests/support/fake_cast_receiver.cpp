/*
 * Acts as a cast receiver on a local TLS port for tests. accept() gives each socket its own frame
 * reader, and onReadyRead() decodes frames into messages, records them and passes them to
 * handle(). handle() answers heartbeat, receiver and media requests from a small state: whether
 * the app runs, the media session id, the loaded media, its time and the player state. Tests push
 * unsolicited messages through the send methods. With content fetching on, a LOAD makes fetch()
 * download the media URL and follow the first entry of an HLS playlist once.
 */
#include "support/fake_cast_receiver.h"

#include "core/cast/cast_frame_reader.h"
#include "core/cast/cast_frame_writer.h"
#include "support/test_identity.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QSslSocket>

namespace calyra::test {

namespace {

const QString connectionNs = QStringLiteral("urn:x-cast:com.google.cast.tp.connection");
const QString heartbeatNs = QStringLiteral("urn:x-cast:com.google.cast.tp.heartbeat");
const QString receiverNs = QStringLiteral("urn:x-cast:com.google.cast.receiver");
const QString mediaNs = QStringLiteral("urn:x-cast:com.google.cast.media");
const QString platformId = QStringLiteral("receiver-0");
// Caps the body bytes a fetch keeps at 64 KiB.
constexpr qsizetype fetchLimit = 64 * 1024;

// Named after the device id, as devices' certificates are.
const TestIdentity &identity()
{
    // Made once and shared by every receiver in the process; the name is the same id that device()
    // reports.
    static const TestIdentity made = makeTestIdentity(QStringLiteral("4a1b5c0de2f34e5d8a9b0c1d2e3f4a5b"));
    return made;
}

// A negative requestId leaves the field out, as in PING, PONG and CLOSE; the unsolicited status
// messages pass 0, which is still written.
QJsonObject typed(const QString &type, qint64 requestId = -1)
{
    QJsonObject object{{QStringLiteral("type"), type}};
    if (requestId >= 0)
        object.insert(QStringLiteral("requestId"), requestId);
    return object;
}

} // namespace

FakeCastReceiver::FakeCastReceiver(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, &FakeCastReceiver::accept);
}

FakeCastReceiver::~FakeCastReceiver()
{
    dropConnections();
}

bool FakeCastReceiver::listen()
{
    const TestIdentity &id = identity();
    // Without a usable identity there is no certificate to serve, so listening is refused.
    if (id.isNull())
        return false;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(id.certificate);
    tls.setPrivateKey(id.key);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server.setSslConfiguration(tls);
    // Port 0 lets the system pick a free port, which port() then reads back.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

quint16 FakeCastReceiver::port() const
{
    return m_server.serverPort();
}

CastDevice FakeCastReceiver::device() const
{
    CastDevice device;
    device.id = QStringLiteral("4a1b5c0de2f34e5d8a9b0c1d2e3f4a5b");
    device.name = QStringLiteral("Salon");
    device.address = QHostAddress(QHostAddress::LocalHost);
    device.port = port();
    return device;
}

void FakeCastReceiver::ignore(const QStringList &types)
{
    for (const QString &type : types)
        m_ignored.insert(type);
}

void FakeCastReceiver::accept()
{
    while (m_server.hasPendingConnections()) {
        auto *socket = qobject_cast<QSslSocket *>(m_server.nextPendingConnection());
        // Pending connections that are not TLS sockets are skipped.
        if (!socket)
            continue;
        ++m_accepted;
        socket->setParent(this);
        // Its several small answers in a row would otherwise wait on the sender's delayed
        // acknowledgements, a delay of the fake's own that timings of the sender should not show.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_connections.append({socket, std::make_shared<CastFrameReader>()});
        connect(socket, &QSslSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        // Bytes that arrived before readyRead was connected would otherwise stay unread.
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

int FakeCastReceiver::openConnections() const
{
    int open = 0;
    // Counts only the sockets that still exist and are connected, not every accepted one.
    for (const auto &connection : m_connections) {
        if (connection.socket && connection.socket->state() == QAbstractSocket::ConnectedState)
            ++open;
    }
    return open;
}

void FakeCastReceiver::onReadyRead(QSslSocket *socket)
{
    // Finds the reader that belongs to this socket; once dropConnections() has run, a socket has
    // none and its data is ignored.
    std::shared_ptr<CastFrameReader> reader;
    for (const auto &connection : m_connections) {
        if (connection.socket == socket)
            reader = connection.reader;
    }
    if (!reader)
        return;
    // A stream the reader cannot parse aborts the connection.
    if (!reader->feed(socket->readAll())) {
        socket->abort();
        return;
    }
    for (const CastFrame &frame : reader->takeFrames()) {
        Message message;
        message.nameSpace = frame.nameSpace;
        message.sourceId = frame.sourceId;
        message.destinationId = frame.destinationId;
        // A payload that is not a JSON object becomes an empty object with an empty type.
        message.payload = QJsonDocument::fromJson(frame.payload).object();
        message.type = message.payload.value(QLatin1String("type")).toString();
        m_messages.append(message);
        Q_EMIT messageReceived(message);
        // Messages are recorded and announced even when the receiver is silent or the type is
        // ignored; only the answer is withheld.
        if (!m_silent && !m_ignored.contains(message.type))
            handle(socket, message);
    }
}

void FakeCastReceiver::handle(QSslSocket *socket, const Message &message)
{
    const qint64 requestId = message.payload.value(QLatin1String("requestId")).toInteger();
    const QString &type = message.type;
    // On the heartbeat namespace only PING is answered, with a PONG from the platform id.
    if (message.nameSpace == heartbeatNs) {
        if (type == QLatin1String("PING"))
            reply(socket, heartbeatNs, platformId, message.sourceId, typed(QStringLiteral("PONG")));
        return;
    }
    if (message.nameSpace == receiverNs) {
        if (type == QLatin1String("GET_STATUS")) {
            reply(socket, receiverNs, platformId, message.sourceId, receiverStatus(requestId));
        } else if (type == QLatin1String("LAUNCH")) {
            // A set launch error makes LAUNCH fail with that reason and leaves the app not
            // running.
            if (!m_launchError.isEmpty()) {
                QJsonObject error = typed(QStringLiteral("LAUNCH_ERROR"), requestId);
                error.insert(QStringLiteral("reason"), m_launchError);
                reply(socket, receiverNs, platformId, message.sourceId, error);
                return;
            }
            m_appRunning = true;
            reply(socket, receiverNs, platformId, message.sourceId, receiverStatus(requestId));
        }
        return;
    }
    // Media requests are handled only when sent to the app's transport id; any others get no
    // reply.
    if (message.nameSpace != mediaNs || message.destinationId != transportId)
        return;
    if (type == QLatin1String("LOAD")) {
        if (m_loadFailure != 0) {
            QJsonObject failed = typed(QStringLiteral("LOAD_FAILED"), requestId);
            failed.insert(QStringLiteral("detailedErrorCode"), m_loadFailure);
            reply(socket, mediaNs, transportId, message.sourceId, failed);
            return;
        }
        // Each successful LOAD starts a new media session id, so commands that carry the previous
        // id are then refused as unknown.
        ++m_mediaSessionId;
        m_media = message.payload.value(QLatin1String("media")).toObject();
        m_currentTime = message.payload.value(QLatin1String("currentTime")).toDouble();
        m_playerState = m_stateAfterLoad;
        reply(socket, mediaNs, transportId, message.sourceId,
              mediaStatus(requestId, QJsonArray{mediaEntry(m_playerState)}));
        if (m_fetchContent)
            fetch(QUrl(m_media.value(QLatin1String("contentId")).toString()), true);
        return;
    }
    const qint64 sessionId = message.payload.value(QLatin1String("mediaSessionId")).toInteger();
    // A stored id of zero means nothing has been loaded, so no request counts as known.
    const bool known = m_mediaSessionId != 0 && sessionId == m_mediaSessionId;
    if (type == QLatin1String("GET_STATUS")) {
        // GET_STATUS is answered even without a known session, with an empty status list if
        // nothing was loaded.
        const QJsonArray entries = m_mediaSessionId ? QJsonArray{mediaEntry(m_playerState)} : QJsonArray{};
        reply(socket, mediaNs, transportId, message.sourceId, mediaStatus(requestId, entries));
        return;
    }
    if (!known) {
        reply(socket, mediaNs, transportId, message.sourceId, typed(QStringLiteral("INVALID_PLAYER_STATE"), requestId));
        return;
    }
    QString idleReason;
    if (type == QLatin1String("PLAY")) {
        m_playerState = QStringLiteral("PLAYING");
    } else if (type == QLatin1String("PAUSE")) {
        m_playerState = QStringLiteral("PAUSED");
    } else if (type == QLatin1String("SEEK")) {
        m_currentTime = message.payload.value(QLatin1String("currentTime")).toDouble();
        // A SEEK whose resumeState is PLAYBACK_PAUSE also pauses; otherwise the state is kept.
        if (message.payload.value(QLatin1String("resumeState")).toString() == QLatin1String("PLAYBACK_PAUSE"))
            m_playerState = QStringLiteral("PAUSED");
    } else if (type == QLatin1String("STOP")) {
        m_playerState = QStringLiteral("IDLE");
        idleReason = QStringLiteral("CANCELLED");
    } else {
        // Any other command on a known session gets INVALID_REQUEST with reason INVALID_COMMAND.
        QJsonObject invalid = typed(QStringLiteral("INVALID_REQUEST"), requestId);
        invalid.insert(QStringLiteral("reason"), QStringLiteral("INVALID_COMMAND"));
        reply(socket, mediaNs, transportId, message.sourceId, invalid);
        return;
    }
    reply(socket, mediaNs, transportId, message.sourceId,
          mediaStatus(requestId, QJsonArray{mediaEntry(m_playerState, idleReason)}));
}

QJsonObject FakeCastReceiver::receiverStatus(qint64 requestId) const
{
    // The volume level is fixed, and the applications list appears only while the app runs.
    QJsonObject status{{QStringLiteral("volume"), QJsonObject{{QStringLiteral("level"), 0.5}}}};
    if (m_appRunning) {
        const QJsonObject app{
            {QStringLiteral("appId"), QStringLiteral("CC1AD845")},
            {QStringLiteral("displayName"), QStringLiteral("Default Media Receiver")},
            {QStringLiteral("isIdleScreen"), false},
            // Real devices send objects; some send plain strings.
            {QStringLiteral("namespaces"),
             QJsonArray{QJsonObject{{QStringLiteral("name"), mediaNs}},
                        QStringLiteral("urn:x-cast:com.google.cast.cac")}},
            {QStringLiteral("sessionId"), appSessionId},
            {QStringLiteral("statusText"), QStringLiteral("Ready To Cast")},
            {QStringLiteral("transportId"), transportId},
        };
        status.insert(QStringLiteral("applications"), QJsonArray{app});
    }
    QJsonObject message = typed(QStringLiteral("RECEIVER_STATUS"), requestId);
    message.insert(QStringLiteral("status"), status);
    return message;
}

QJsonObject FakeCastReceiver::mediaEntry(const QString &playerState, const QString &idleReason) const
{
    QJsonObject entry{
        {QStringLiteral("mediaSessionId"), m_mediaSessionId}, {QStringLiteral("playerState"), playerState},
        {QStringLiteral("currentTime"), m_currentTime},       {QStringLiteral("playbackRate"), 1},
        {QStringLiteral("supportedMediaCommands"), 15},       {QStringLiteral("media"), m_media},
    };
    // The idle reason is added only when given, as STOP gives CANCELLED.
    if (!idleReason.isEmpty())
        entry.insert(QStringLiteral("idleReason"), idleReason);
    return entry;
}

QJsonObject FakeCastReceiver::mediaStatus(qint64 requestId, const QJsonArray &entries) const
{
    QJsonObject message = typed(QStringLiteral("MEDIA_STATUS"), requestId);
    message.insert(QStringLiteral("status"), entries);
    return message;
}

void FakeCastReceiver::reply(QSslSocket *socket, const QString &nameSpace, const QString &source,
                             const QString &destination, const QJsonObject &payload)
{
    CastFrame frame;
    frame.nameSpace = nameSpace;
    frame.sourceId = source;
    frame.destinationId = destination;
    frame.payload = QJsonDocument(payload).toJson(QJsonDocument::Compact);
    socket->write(encodeCastFrame(frame));
}

void FakeCastReceiver::sendMessage(const QString &nameSpace, const QString &source, const QJsonObject &payload)
{
    for (const auto &connection : m_connections) {
        if (connection.socket)
            reply(connection.socket, nameSpace, source, QStringLiteral("*"), payload);
    }
}

void FakeCastReceiver::sendMediaStatus(const QJsonObject &entry)
{
    sendMessage(mediaNs, transportId, mediaStatus(0, QJsonArray{entry}));
}

void FakeCastReceiver::sendMediaStatus(const QString &playerState, double currentTime, const QString &idleReason)
{
    // The stored state is updated as well, so later GET_STATUS replies and command answers report
    // it.
    m_playerState = playerState;
    m_currentTime = currentTime;
    sendMediaStatus(mediaEntry(playerState, idleReason));
}

void FakeCastReceiver::sendPing()
{
    sendMessage(heartbeatNs, platformId, typed(QStringLiteral("PING")));
}

void FakeCastReceiver::sendClose(const QString &from)
{
    sendMessage(connectionNs, from, typed(QStringLiteral("CLOSE")));
}

void FakeCastReceiver::sendReceiverStatus(bool withApp)
{
    m_appRunning = withApp;
    sendMessage(receiverNs, platformId, receiverStatus(0));
}

void FakeCastReceiver::sendRaw(const QByteArray &bytes)
{
    for (const auto &connection : m_connections) {
        if (connection.socket)
            connection.socket->write(bytes);
    }
}

void FakeCastReceiver::dropConnections()
{
    // The list is emptied before the aborts, so onReadyRead finds no reader for these sockets and
    // openConnections() counts none of them.
    const auto connections = std::exchange(m_connections, {});
    for (const auto &connection : connections) {
        if (connection.socket)
            connection.socket->abort();
    }
}

QList<FakeCastReceiver::Message> FakeCastReceiver::messages(const QString &type) const
{
    QList<Message> matching;
    for (const Message &message : m_messages) {
        if (message.type == type)
            matching.append(message);
    }
    return matching;
}

int FakeCastReceiver::count(const QString &type) const
{
    return int(messages(type).size());
}

void FakeCastReceiver::fetch(const QUrl &url, bool followPlaylist)
{
    // An invalid URL, such as a missing contentId, fetches nothing.
    if (!url.isValid())
        return;
    QNetworkRequest request(url);
    // What a receiver asks for a media segment.
    if (!followPlaylist)
        request.setRawHeader("Range", "bytes=0-");
    QNetworkReply *reply = m_http.get(request);
    auto body = std::make_shared<QByteArray>();
    // Reads only up to fetchLimit and aborts once it is reached, so a large or endless stream
    // stops there.
    connect(reply, &QNetworkReply::readyRead, this, [reply, body] {
        body->append(reply->read(fetchLimit - body->size()));
        if (body->size() >= fetchLimit)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, body, followPlaylist] {
        reply->deleteLater();
        // After an abort the reply may be closed; the rest is read only while it is still open.
        if (reply->isOpen())
            body->append(reply->read(fetchLimit - body->size()));
        Fetch fetched{reply->url(), reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                      reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), *body,
                      reply->rawHeader("Authorization")};
        m_fetches.append(fetched);
        Q_EMIT contentFetched(fetched);
        // Only a first fetch whose body starts with #EXTM3U is followed.
        if (!followPlaylist || !body->startsWith("#EXTM3U"))
            return;
        for (const QByteArray &line : body->split('\n')) {
            const QByteArray entry = line.trimmed();
            // The first non-empty line that is not a tag is resolved against the playlist URL and
            // fetched as a segment. For example, seg0.ts in .../a/list.m3u8 leads to
            // .../a/seg0.ts, fetched without following further.
            if (!entry.isEmpty() && !entry.startsWith('#')) {
                fetch(reply->url().resolved(QUrl(QString::fromUtf8(entry))), false);
                return;
            }
        }
    });
}

} // namespace calyra::test
