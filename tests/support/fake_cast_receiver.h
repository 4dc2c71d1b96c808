#pragma once

#include "core/cast/cast_device.h"
#include "core/cast/cast_frame.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSslServer>
#include <QUrl>

class QSslSocket;

namespace calyra {
class CastFrameReader;
}

namespace calyra::test {

// A Cast v2 device on 127.0.0.1 for tests: TLS with a throw-away certificate, the framing and the
// connection, heartbeat, receiver and media namespaces, with a Default Media Receiver that
// answers as a real one would unless scripted otherwise. Everything received is logged.
class FakeCastReceiver : public QObject
{
    Q_OBJECT
public:
    struct Message
    {
        QString nameSpace;
        QString sourceId;
        QString destinationId;
        QString type;
        QJsonObject payload;
    };

    struct Fetch
    {
        QUrl url;
        int status = 0;
        QByteArray contentType;
        // The first bytes of the body (up to 64 KiB).
        QByteArray body;
        // An Authorization header in the answer, which no server should ever send back.
        QByteArray authorization;
    };

    static inline const QString transportId = QStringLiteral("web-7");
    static inline const QString appSessionId = QStringLiteral("aa11-session");

    explicit FakeCastReceiver(QObject *parent = nullptr);
    ~FakeCastReceiver() override;

    // Makes the certificate (openssl CLI) once per process; false when that or listening fails.
    bool listen();
    [[nodiscard]] quint16 port() const;
    [[nodiscard]] CastDevice device() const;

    // Script.
    void setAppRunning(bool running) { m_appRunning = running; }
    void setLaunchError(const QString &reason) { m_launchError = reason; }
    void setLoadFailure(int detailedErrorCode) { m_loadFailure = detailedErrorCode; }
    // The player state the receiver reports once a load succeeds.
    void setStateAfterLoad(const QString &playerState) { m_stateAfterLoad = playerState; }
    // Messages of these types get no answer (PING included: no PONG).
    void ignore(const QStringList &types);
    // No answer to anything.
    void setSilent(bool silent) { m_silent = silent; }
    // On LOAD, fetch the contentId over HTTP like a real receiver (and the first bytes of the
    // playlist's first entry when it is one).
    void setFetchContent(bool fetch) { m_fetchContent = fetch; }

    // Statuses and messages on demand, to every open connection.
    void sendMediaStatus(const QJsonObject &entry);
    void sendMediaStatus(const QString &playerState, double currentTime, const QString &idleReason = {});
    void sendPing();
    void sendClose(const QString &from);
    // An unsolicited status; without the app, as when it was closed on the device.
    void sendReceiverStatus(bool withApp);
    void sendMessage(const QString &nameSpace, const QString &source, const QJsonObject &payload);
    void sendRaw(const QByteArray &bytes);
    void dropConnections();

    // Log.
    [[nodiscard]] const QList<Message> &messages() const { return m_messages; }
    [[nodiscard]] QList<Message> messages(const QString &type) const;
    [[nodiscard]] int count(const QString &type) const;
    [[nodiscard]] const QList<Fetch> &fetches() const { return m_fetches; }
    [[nodiscard]] int openConnections() const;
    [[nodiscard]] int connectionsAccepted() const { return m_accepted; }
    [[nodiscard]] qint64 mediaSessionId() const { return m_mediaSessionId; }

Q_SIGNALS:
    void messageReceived(const calyra::test::FakeCastReceiver::Message &message);
    void contentFetched(const calyra::test::FakeCastReceiver::Fetch &fetch);

private:
    struct Connection
    {
        QPointer<QSslSocket> socket;
        std::shared_ptr<CastFrameReader> reader;
    };

    void accept();
    void onReadyRead(QSslSocket *socket);
    void handle(QSslSocket *socket, const Message &message);
    void reply(QSslSocket *socket, const QString &nameSpace, const QString &source, const QString &destination,
               const QJsonObject &payload);
    [[nodiscard]] QJsonObject receiverStatus(qint64 requestId) const;
    [[nodiscard]] QJsonObject mediaEntry(const QString &playerState, const QString &idleReason = {}) const;
    [[nodiscard]] QJsonObject mediaStatus(qint64 requestId, const QJsonArray &entries) const;
    void fetch(const QUrl &url, bool followPlaylist);

    QSslServer m_server;
    QList<Connection> m_connections;
    QList<Message> m_messages;
    QList<Fetch> m_fetches;
    QNetworkAccessManager m_http;
    QSet<QString> m_ignored;
    QString m_launchError;
    QString m_stateAfterLoad = QStringLiteral("PLAYING");
    QString m_playerState = QStringLiteral("IDLE");
    QJsonObject m_media;
    double m_currentTime = 0;
    qint64 m_mediaSessionId = 0;
    int m_loadFailure = 0;
    int m_accepted = 0;
    bool m_appRunning = false;
    bool m_silent = false;
    bool m_fetchContent = false;
};

} // namespace calyra::test
