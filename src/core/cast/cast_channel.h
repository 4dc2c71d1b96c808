#pragma once

#include "core/json/json_value.h"
#include "core/utils/clock.h"

#include <QHash>
#include <QHostAddress>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

class QSslSocket;
class QTimer;

namespace calyra {

struct CastFrame;
class CastFrameReader;
class CastPendingReply;

// A JSON message from the device.
struct CastInbound
{
    QString nameSpace;
    QString sourceId;
    QString type;
    // 0 for unsolicited messages.
    qint64 requestId = 0;
    JsonValue payload;
};

// The TLS connection to one device: framing, the platform's virtual connection, the heartbeat and
// request/reply matching. Everything the device sends is treated as hostile.
class CastChannel : public QObject
{
    Q_OBJECT
public:
    static constexpr Clock::Duration connectTimeout{10'000};
    static constexpr Clock::Duration pingInterval{5'000};
    static constexpr Clock::Duration deadAfter{15'000};

    explicit CastChannel(QObject *parent = nullptr);
    ~CastChannel() override;

    // Connects, completes TLS and opens the virtual connection to the platform. Throws CastError
    // when the device cannot be reached within connectTimeout.
    QCoro::Task<> open(QHostAddress address, quint16 port);

    [[nodiscard]] bool isOpen() const { return m_open; }
    // The local end of the connection: the address of the interface facing the device.
    [[nodiscard]] QHostAddress localAddress() const;

    void send(const QString &nameSpace, const QString &destination, const QJsonObject &payload);
    // Sends `payload` with the next request id and returns the device's reply carrying that id.
    // Throws CastError when none comes within `timeout` or the connection ends first.
    QCoro::Task<CastInbound> request(QString nameSpace, QString destination, QJsonObject payload,
                                     Clock::Duration timeout);

    // Ends the connection from our side; `lost` is not emitted.
    void close();

Q_SIGNALS:
    // Every JSON message from the device but heartbeats, replies included.
    void messageReceived(const calyra::CastInbound &message);
    // The connection ended without close(): heartbeat silence, the device's CLOSE, a socket
    // error or a broken stream. Emitted once.
    void lost(const QString &reason);

private:
    void onReadyRead();
    void handleFrame(const CastFrame &frame);
    void touchWatchdog();
    void armPing();
    void fail(const QString &reason);
    void shutDown(const QString &pendingError);
    void settleAll(const QString &error);

    QSslSocket *m_socket = nullptr;
    std::unique_ptr<CastFrameReader> m_reader;
    QPointer<QTimer> m_pingTimer;
    QPointer<QTimer> m_watchdog;
    QHash<qint64, QPointer<CastPendingReply>> m_pending;
    qint64 m_nextRequestId = 1;
    bool m_open = false;
    bool m_ended = false;
};

// One awaited answer: a reply, or the reason there will be none. Settles once, from the event
// loop, so the waiting coroutine never resumes inside the socket's own signal.
class CastPendingReply : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    void resolve(const CastInbound &reply);
    void reject(const QString &error);
    [[nodiscard]] bool isSettled() const { return m_settled; }
    [[nodiscard]] const CastInbound &reply() const { return m_reply; }
    [[nodiscard]] const QString &error() const { return m_error; }

Q_SIGNALS:
    void settled();

private:
    void settle();
    CastInbound m_reply;
    QString m_error;
    bool m_settled = false;
};

} // namespace calyra
