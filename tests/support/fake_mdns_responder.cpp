/*
 * Fakes a Cast mDNS responder on a localhost UDP socket. readPending parses each datagram, counts
 * queries that ask for the cast PTR, remembers the asker and, when answering is on, sends it the
 * packets built by packets. packets turns each AdvertisedReceiver into PTR, SRV, TXT and A records
 * and lays them out by Shape (multicast style or legacy unicast) and by Split (one packet, one per
 * receiver, or one per record). announce and sendGoodbye reuse packets for unsolicited messages,
 * which only go to the last asker, so nothing can be sent before a first query.
 */
#include "support/fake_mdns_responder.h"

#include "core/cast/mdns_record_cache.h"

#include <QNetworkDatagram>

#include <algorithm>

namespace calyra::test {

using mdns::RecordType;
using mdns::ResourceRecord;

AdvertisedReceiver AdvertisedReceiver::make(const QByteArray &label, const QString &name, const QString &address,
                                            quint16 port)
{
    // The instance keeps the label's case while the host and id are lowercased: "Kitchen" gives
    // "Kitchen._googlecast._tcp.local", host "kitchen.local" and "id=kitchen"; fn carries the name
    // as UTF-8.
    AdvertisedReceiver receiver;
    receiver.instance = label + "._googlecast._tcp.local";
    receiver.host = label.toLower() + ".local";
    receiver.address = QHostAddress(address);
    receiver.port = port;
    receiver.txt = {"id=" + label.toLower(), "cd=0123", "rm=",  "ve=05",   "md=Chromecast", "ic=/setup/icon.png",
                    "fn=" + name.toUtf8(),   "ca=4101", "st=0", "bs=FA8F", "nf=1",          "rs="};
    return receiver;
}

FakeMdnsResponder::FakeMdnsResponder(QObject *parent)
    : QObject(parent)
{
    // Port 0 lets the system pick a free port, which tests read through port().
    m_socket.bind(QHostAddress::LocalHost, 0);
    connect(&m_socket, &QUdpSocket::readyRead, this, &FakeMdnsResponder::readPending);
}

void FakeMdnsResponder::readPending()
{
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket.receiveDatagram();
        const std::optional<mdns::Message> query = mdns::parseMessage(datagram.data());
        // Datagrams that do not parse, and responses, are skipped: only queries are answered.
        if (!query || query->isResponse())
            continue;
        // Only a query holding a PTR question for the cast service counts; other queries neither
        // raise the count nor change the last asker.
        const bool asksForCast = std::any_of(query->questions.cbegin(), query->questions.cend(),
                                             [](const mdns::Question &q) {
                                                 return q.type == RecordType::Ptr
                                                     && mdns::sameName(q.name, kCastServiceName);
                                             });
        if (!asksForCast)
            continue;
        // The query is counted and queried is emitted even when the responder is silent or has no
        // receivers.
        ++m_queries;
        m_lastAsker = datagram.senderAddress();
        m_lastAskerPort = quint16(datagram.senderPort());
        if (m_answering && !m_receivers.isEmpty()) {
            // The query is passed so that the legacy shape can echo its ID and questions.
            const auto answer = packets(m_receivers, m_shape, m_split, m_ttl, &*query);
            for (const QByteArray &packet : answer)
                sendRaw(packet);
        }
        Q_EMIT queried();
    }
}

void FakeMdnsResponder::announce(const AdvertisedReceiver &receiver)
{
    const auto announcement = packets({receiver}, m_shape, m_split, m_ttl);
    for (const QByteArray &packet : announcement)
        sendRaw(packet);
}

void FakeMdnsResponder::sendGoodbye(const AdvertisedReceiver &receiver)
{
    // A goodbye is the same set of records with TTL 0, always in a single packet.
    const auto goodbye = packets({receiver}, m_shape, Split::OnePacket, 0);
    for (const QByteArray &packet : goodbye)
        sendRaw(packet);
}

void FakeMdnsResponder::sendRaw(const QByteArray &packet)
{
    // Until a query has been seen no destination is known, and the packet is dropped.
    if (m_lastAskerPort != 0)
        m_socket.writeDatagram(packet, m_lastAsker, m_lastAskerPort);
}

QList<QByteArray> FakeMdnsResponder::packets(const QList<AdvertisedReceiver> &receivers, Shape shape, Split split,
                                             quint32 ttl, const mdns::Message *query)
{
    const bool production = shape == Shape::Production;
    auto record = [&](const QByteArray &name, RecordType type, bool unique) {
        ResourceRecord r;
        r.name = name;
        r.type = type;
        // Legacy unicast caps the TTL at 10: 120 becomes 10, while 5 stays 5.
        r.ttl = production ? ttl : std::min<quint32>(ttl, 10);
        // The PTR is shared by every receiver: it never flushes the others.
        r.cacheFlush = production && unique;
        return r;
    };
    auto message = [&] {
        mdns::Message m;
        m.flags = mdns::kFlagResponse | mdns::kFlagAuthoritative;
        // Only legacy unicast echoes the query; an unsolicited legacy packet carries no ID and no
        // question.
        if (!production && query) {
            m.id = query->id;
            m.questions = query->questions;
        }
        return m;
    };
    struct Records
    {
        ResourceRecord ptr, srv, txt, a;
    };
    QList<Records> all;
    for (const AdvertisedReceiver &receiver : receivers) {
        Records r{record(kCastServiceName.toByteArray(), RecordType::Ptr, false),
                  record(receiver.instance, RecordType::Srv, true), record(receiver.instance, RecordType::Txt, true),
                  record(receiver.host, RecordType::A, true)};
        r.ptr.ptrName = receiver.instance;
        r.srv.srv = {0, 0, receiver.port, receiver.host};
        r.txt.txt = receiver.txt;
        r.a.address = receiver.address;
        all.append(r);
    }
    // Legacy unicast answers hold everything in the answer section.
    auto extra = [production](mdns::Message &m) -> QList<ResourceRecord> & {
        return production ? m.additionals : m.answers;
    };

    QList<mdns::Message> messages;
    switch (split) {
    case Split::OnePacket: {
        // With two receivers the production packet holds PTR1, PTR2 as answers and SRV1, SRV2,
        // TXT1, TXT2, A2, A1 as additionals; the legacy one holds PTR1, SRV1, PTR2, SRV2, TXT1,
        // TXT2, A2, A1, all as answers.
        mdns::Message m = message();
        for (const Records &r : all) {
            m.answers.append(r.ptr);
            extra(m).append(r.srv);
        }
        for (const Records &r : all)
            extra(m).append(r.txt);
        // Addresses in the reverse order: only their names tie them to their receivers.
        for (auto r = all.crbegin(); r != all.crend(); ++r)
            extra(m).append(r->a);
        messages.append(m);
        break;
    }
    case Split::PacketPerReceiver:
        for (const Records &r : all) {
            mdns::Message m = message();
            m.answers.append(r.ptr);
            // Each packet is complete on its own: one receiver's PTR with its SRV, TXT and A.
            extra(m) << r.srv << r.txt << r.a;
            messages.append(m);
        }
        break;
    case Split::PacketPerRecord:
        // The service pointer last: everything it leads to is already known by then.
        for (const Records &r : all) {
            for (const ResourceRecord *one : {&r.a, &r.txt, &r.srv, &r.ptr}) {
                mdns::Message m = message();
                m.answers.append(*one);
                messages.append(m);
            }
        }
        break;
    }
    QList<QByteArray> out;
    for (const mdns::Message &m : std::as_const(messages))
        out.append(mdns::writeMessage(m));
    return out;
}

} // namespace calyra::test
