#pragma once

#include "core/cast/mdns_message.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QUdpSocket>

namespace calyra::test {

// One receiver as a responder describes it.
struct AdvertisedReceiver
{
    QByteArray instance; // "<label>._googlecast._tcp.local"
    QByteArray host;     // SRV target, "<uuid>.local"
    QHostAddress address;
    quint16 port = 8009;
    QList<QByteArray> txt; // "id=…", "fn=…", …

    // A receiver with the usual TXT keys; `label` names its instance and host.
    static AdvertisedReceiver make(const QByteArray &label, const QString &name, const QString &address,
                                   quint16 port = 8009);
};

// Answers the cast PTR query on 127.0.0.1 by unicast with scripted receivers.
class FakeMdnsResponder : public QObject
{
    Q_OBJECT
public:
    enum class Shape {
        // What devices multicast: ID 0, no question, cache-flush bits, PTR as the answer and the
        // rest as additional records.
        Production,
        // The legacy unicast answer: the query's ID and question, no cache-flush bits, TTL ≤ 10 s.
        LegacyUnicast,
    };
    enum class Split { OnePacket, PacketPerReceiver, PacketPerRecord };

    explicit FakeMdnsResponder(QObject *parent = nullptr);

    [[nodiscard]] quint16 port() const { return m_socket.localPort(); }
    void setReceivers(QList<AdvertisedReceiver> receivers) { m_receivers = std::move(receivers); }
    void setShape(Shape shape) { m_shape = shape; }
    void setSplit(Split split) { m_split = split; }
    void setTtl(quint32 ttl) { m_ttl = ttl; }
    // A silent responder counts queries but answers none.
    void setAnswering(bool answering) { m_answering = answering; }

    [[nodiscard]] int queryCount() const { return m_queries; }

    // Unsolicited packets to whoever asked last.
    void announce(const AdvertisedReceiver &receiver);
    void sendGoodbye(const AdvertisedReceiver &receiver);
    void sendRaw(const QByteArray &packet);

    // The packets of an answer to `query` (or of an unsolicited one without it).
    [[nodiscard]] static QList<QByteArray> packets(const QList<AdvertisedReceiver> &receivers, Shape shape, Split split,
                                                   quint32 ttl, const mdns::Message *query = nullptr);

Q_SIGNALS:
    void queried();

private:
    void readPending();

    QUdpSocket m_socket;
    QList<AdvertisedReceiver> m_receivers;
    Shape m_shape = Shape::Production;
    Split m_split = Split::OnePacket;
    quint32 m_ttl = 120;
    bool m_answering = true;
    int m_queries = 0;
    QHostAddress m_lastAsker;
    quint16 m_lastAskerPort = 0;
};

} // namespace calyra::test
