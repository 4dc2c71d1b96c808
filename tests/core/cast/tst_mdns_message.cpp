/*
 * Tests the mDNS wire format: writeQuery and writeMessage build packets, and parseMessage reads
 * them into a Message with questions, answers and additional records. The Bytes helper writes
 * packets byte by byte in network order, so tests can place compression pointers at known offsets.
 * productionAnswer uses it to build a compressed response holding record types the parser must
 * keep or skip. Round-trip rows write a Message and expect the same Message back, while the
 * malformed rows and the truncation loop expect parseMessage to return nothing.
 */
#include "core/cast/mdns_message.h"
#include "support/fake_mdns_responder.h"

#include <QTest>

using namespace calyra;
using namespace calyra::mdns;
using namespace calyra::test;

namespace {

// Packets written byte by byte, with the offsets compression pointers need.
struct Bytes
{
    QByteArray data;

    // The offset the next byte lands at, taken before writing a name so later pointers can target
    // it.
    [[nodiscard]] int pos() const { return int(data.size()); }
    Bytes &u8(int v)
    {
        data.append(char(v));
        return *this;
    }
    // Big-endian, high byte first, as DNS fields are sent.
    Bytes &u16(int v) { return u8(v >> 8).u8(v & 0xFF); }
    Bytes &u32(quint32 v) { return u16(int(v >> 16)).u16(int(v & 0xFFFF)); }
    Bytes &raw(QByteArrayView bytes)
    {
        data.append(bytes);
        return *this;
    }
    Bytes &label(QByteArrayView text) { return u8(int(text.size())).raw(text); }
    // The top two bits set mark a compression pointer and the offset fills the low 14 bits, so
    // pointer(12) writes C0 0C.
    Bytes &pointer(int offset) { return u16(0xC000 | offset); }
    Bytes &end() { return u8(0); }
    Bytes &header(int flags, int qd, int an, int ns, int ar)
    {
        // The ID is written as zero here; the five arguments are the flags and the four section
        // counts.
        return u16(0).u16(flags).u16(qd).u16(an).u16(ns).u16(ar);
    }
    Bytes &serviceName() { return label("_googlecast").label("_tcp").label("local").end(); }
    // Type, class, TTL and the data length; the data follows.
    Bytes &rr(int type, int rrclass, quint32 ttl, int length) { return u16(type).u16(rrclass).u32(ttl).u16(length); }
};

constexpr int kPtr = 12, kTxt = 16, kA = 1, kAaaa = 28, kSrv = 33, kNsec = 47;

// What a receiver multicasts, compressed the way devices do: the PTR as the answer, SRV, TXT,
// A, AAAA, NSEC and an unknown type as additional records.
QByteArray productionAnswer()
{
    Bytes b;
    // 0x8400 marks an authoritative response; no questions, one answer and six additional records,
    // matching the records written below.
    b.header(0x8400, 0, 1, 0, 6);
    const int service = b.pos();
    b.serviceName();
    // The local label follows the two labels before it: the header is 12 bytes, so service is 12
    // and local is 12 + 1 + 11 + 1 + 4 = 29, the length byte and text of _googlecast and then of
    // _tcp.
    const int local = service + 1 + 11 + 1 + 4;
    // The PTR data is the instance label's length byte, its 14 characters and a 2-byte pointer
    // back to the service name.
    b.rr(kPtr, 1, 4500, 1 + 14 + 2);
    const int instance = b.pos();
    b.label("Chromecast-abc").pointer(service);

    // Class 0x8001 is class 1 with the cache-flush bit, which the expected SRV, TXT, A and AAAA
    // records carry as cacheFlush; the PTR keeps plain class 1. The SRV data is priority, weight
    // and port (6), the label abc (4) and a pointer (2).
    b.pointer(instance).rr(kSrv, 0x8001, 120, 6 + 1 + 3 + 2).u16(0).u16(0).u16(8009);
    const int host = b.pos();
    // The host name abc.local reaches the local label by pointer.
    b.label("abc").pointer(local);

    // The literal is split so the hex escape ends before fn, and the explicit size of 31 keeps the
    // final zero byte, an empty string that the parsed TXT does not list.
    const QByteArray txt = QByteArray("\x06id=abc\x08"
                                      "fn=Salon\x0dMd=Chromecast\x00",
                                      31);
    b.pointer(instance).rr(kTxt, 0x8001, 4500, int(txt.size())).raw(txt);
    b.pointer(host).rr(kA, 0x8001, 120, 4).u8(192).u8(168).u8(1).u8(20);
    b.pointer(host).rr(kAaaa, 0x8001, 120, 16).u16(0xfe80).u16(0).u16(0).u16(0).u16(0).u16(0).u16(0).u16(1);
    // NSEC data is a 2-byte pointer to the next name plus five bitmap bytes, 2 + 5 = 7.
    b.pointer(instance).rr(kNsec, 0x8001, 120, 2 + 5).pointer(instance).u8(0).u8(3).u8(0).u8(0).u8(0x80);
    // Type 99 is not one the parser reads; its data length lets the parser step over it.
    b.pointer(host).rr(99, 1, 120, 3).raw("xyz");
    return b.data;
}

// Fills only the fields every expected record sets; each test adds the type-specific data.
ResourceRecord record(QByteArray name, RecordType type, quint32 ttl, bool cacheFlush)
{
    ResourceRecord r;
    r.name = std::move(name);
    r.type = type;
    r.ttl = ttl;
    r.cacheFlush = cacheFlush;
    return r;
}

} // namespace

class MdnsMessageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theQueryAsksForCastServicesWithTheUnicastBit()
    {
        const QByteArray expected = QByteArray::fromHex("000000000001000000000000"
                                                        "0b5f676f6f676c6563617374045f746370056c6f63616c00"
                                                        "000c8001");
        QCOMPARE(writeQuery("_googlecast._tcp.local", RecordType::Ptr, true).toHex(), expected.toHex());
        // With the flag off, only the class in the last two bytes differs: 0001 instead of the
        // 8001 ending the packet above, whose top bit asks for a unicast reply.
        QCOMPARE(writeQuery("_googlecast._tcp.local", RecordType::Ptr, false).right(2).toHex(), QByteArray("0001"));
    }

    void readsACompressedProductionAnswer()
    {
        const auto message = parseMessage(productionAnswer());
        QVERIFY(message);
        QVERIFY(message->isResponse());
        QCOMPARE(message->answers.size(), 1);

        ResourceRecord ptr = record("_googlecast._tcp.local", RecordType::Ptr, 4500, false);
        ptr.ptrName = "Chromecast-abc._googlecast._tcp.local";
        ResourceRecord srv = record("Chromecast-abc._googlecast._tcp.local", RecordType::Srv, 120, true);
        srv.srv = {0, 0, 8009, "abc.local"};
        ResourceRecord txt = record("Chromecast-abc._googlecast._tcp.local", RecordType::Txt, 4500, true);
        txt.txt = {"id=abc", "fn=Salon", "Md=Chromecast"};
        ResourceRecord a = record("abc.local", RecordType::A, 120, true);
        a.address = QHostAddress(QStringLiteral("192.168.1.20"));
        ResourceRecord aaaa = record("abc.local", RecordType::Aaaa, 120, true);
        aaaa.address = QHostAddress(QStringLiteral("fe80::1"));

        // The PTR target comes back as a dotted name, its pointer followed to the service labels.
        QCOMPARE(message->answers.first(), ptr);
        // NSEC and the unknown type are skipped.
        const QList<ResourceRecord> additionals{srv, txt, a, aaaa};
        QCOMPARE(message->additionals, additionals);
    }

    void writtenMessagesReadBack_data()
    {
        QTest::addColumn<Message>("message");
        const auto salon = AdvertisedReceiver::make("Chromecast-abc", QStringLiteral("Salon"),
                                                    QStringLiteral("10.0.0.2"));
        const auto cuisine = AdvertisedReceiver::make("Google-Home-def", QStringLiteral("Cuisine"),
                                                      QStringLiteral("10.0.0.3"), 32219);
        const auto two = FakeMdnsResponder::packets({salon, cuisine}, FakeMdnsResponder::Shape::Production,
                                                    FakeMdnsResponder::Split::OnePacket, 120);
        // A packet from the fake responder must parse for the row to exist; the test then checks
        // that writing it again and reading back gives the same Message.
        QTest::newRow("two receivers in one packet") << *parseMessage(two.first());

        Message escaped;
        escaped.flags = kFlagResponse;
        ResourceRecord ptr = record("_googlecast._tcp.local", RecordType::Ptr, 10, false);
        // The escaped dot and the escaped backslash sit inside the first label; read back, they
        // must come out the same, with the label not split at that dot.
        ptr.ptrName = "My\\.Speaker \\\\ 2._googlecast._tcp.local";
        escaped.answers = {ptr};
        QTest::newRow("dots and backslashes inside a label") << escaped;

        Message query;
        query.id = 0x1234;
        // The first question asks for a unicast reply with class IN, the second uses class 255
        // without it. Equality after the round trip also means the second name's lower-case local
        // must not be read back through a pointer into the first name's LOCAL.
        query.questions = {Question{"_googlecast._tcp.LOCAL", RecordType::Ptr, kClassIn, true},
                           Question{"_googlecast._tcp.local", RecordType::Srv, 255, false}};
        QTest::newRow("questions, case kept through compression") << query;
    }

    void writtenMessagesReadBack()
    {
        QFETCH(Message, message);
        const QByteArray packet = writeMessage(message);
        QVERIFY(!packet.isEmpty());
        // Writing then reading must give an equal Message, so every field the writer emits is one
        // the reader restores.
        QCOMPARE(parseMessage(packet), std::optional(message));
    }

    void severalReceiversInOnePacketShareCompressedNames()
    {
        const auto salon = AdvertisedReceiver::make("Chromecast-abc", QStringLiteral("Salon"),
                                                    QStringLiteral("10.0.0.2"));
        const auto cuisine = AdvertisedReceiver::make("Google-Home-def", QStringLiteral("Cuisine"),
                                                      QStringLiteral("10.0.0.3"));
        const QByteArray packet = FakeMdnsResponder::packets({salon, cuisine}, FakeMdnsResponder::Shape::Production,
                                                             FakeMdnsResponder::Split::OnePacket, 120)
                                      .first();
        // The service name appears once in the bytes, so the second receiver's names reach it by
        // pointer.
        QCOMPARE(packet.count("_googlecast"), 1);
        const auto message = parseMessage(packet);
        QVERIFY(message);
        // The addresses come in the reverse order of their receivers; each keeps its own name.
        QList<QPair<QByteArray, QString>> addresses;
        for (const ResourceRecord &r : message->additionals) {
            if (r.type == RecordType::A)
                addresses.append({r.name, r.address.toString()});
        }
        const QList<QPair<QByteArray, QString>> expected{{"google-home-def.local", "10.0.0.3"},
                                                         {"chromecast-abc.local", "10.0.0.2"}};
        QCOMPARE(addresses, expected);
    }

    void namesLongerThanAllowedAreNotWritten()
    {
        Message message;
        // A single 64-byte label is one over the 63 a label may hold.
        message.questions = {Question{QByteArray(64, 'a') + ".local"}};
        QVERIFY(writeMessage(message).isEmpty());
        // Four 63-byte labels and local take 4 × 64 + 6 + 1 = 263 bytes on the wire, over the 255
        // a name may use.
        message.questions = {Question{(QByteArray(63, 'a') + '.').repeated(4) + "local"}};
        QVERIFY(writeMessage(message).isEmpty());
    }

    void everyTruncationIsRejected()
    {
        const QByteArray packet = productionAnswer();
        // Every proper prefix, from 0 bytes up to one short of the whole, must fail, since the
        // header counts promise records that a cut packet cannot hold.
        for (qsizetype size = 0; size < packet.size(); ++size) {
            if (parseMessage(packet.first(size)))
                QFAIL(qPrintable(QStringLiteral("accepted the first %1 bytes").arg(size)));
        }
    }

    void malformedPacketsAreRejected_data()
    {
        QTest::addColumn<QByteArray>("packet");
        // question(count) claims that many questions and nothing else; answer() claims one answer
        // in a response.
        auto question = [](int count) { return Bytes().header(0, count, 0, 0, 0); };
        auto answer = [] { return Bytes().header(0x8400, 0, 1, 0, 0); };

        QTest::newRow("short header") << QByteArray(11, '\0');
        // The question name starts at offset 12, right after the header, and points at 12 itself.
        QTest::newRow("pointer to itself") << question(1).pointer(12).u16(kPtr).u16(1).data;
        // The pointer at 12 targets 14, the label written after it, and pointing forward is
        // refused.
        QTest::newRow("forward pointer") << question(1).pointer(14).label("a").end().u16(kPtr).u16(1).data;
        {
            // The second name points into the first one's label, whose bytes read as a pointer
            // forward to the second name again.
            Bytes b = question(2);
            // Offsets: the label length at 12, its two bytes at 13 and 14 (C0 14, a pointer to
            // 20), the end at 15, type and class up to 19, and the second name at 20, a pointer to
            // 13.
            b.u8(2).pointer(20).end().u16(kPtr).u16(1);
            b.pointer(13).u16(kPtr).u16(1);
            QTest::newRow("pointer loop through a label's bytes") << b.data;
        }
        {
            Bytes b = question(2);
            // The first question takes offsets 12 to 18, so the second name starts at 19.
            b.label("a").end().u16(kPtr).u16(1);
            b.label("b").pointer(19).u16(kPtr).u16(1); // points at its own first label
            QTest::newRow("pointer into its own name") << b.data;
        }
        // 0x41 has top bits 01 and 0x81 has top bits 10, neither a plain length nor a pointer, so
        // both rows must be refused.
        QTest::newRow("label type 01") << question(1).u8(0x41).raw(QByteArray(1, 'a')).end().u16(kPtr).u16(1).data;
        QTest::newRow("label type 10") << question(1).u8(0x81).raw(QByteArray(1, 'a')).end().u16(kPtr).u16(1).data;
        {
            Bytes b = question(1);
            for (int i = 0; i < 5; ++i)
                b.label(QByteArray(63, 'x'));
            // Five labels of 1 + 63 bytes make 320 bytes before the end byte.
            QTest::newRow("name over 255 in place") << b.end().u16(kPtr).u16(1).data;
        }
        {
            // Each name is legal where it stands; through the pointer the second is 257 bytes.
            Bytes b = question(2);
            // The first name is 3 × 64 + 1 = 193 bytes; the second adds its own 64-byte label to
            // that.
            b.label(QByteArray(63, 'x')).label(QByteArray(63, 'x')).label(QByteArray(63, 'x')).end().u16(kPtr).u16(1);
            b.label(QByteArray(63, 'y')).pointer(12).u16(kPtr).u16(1);
            QTest::newRow("name over 255 through a pointer") << b.data;
        }
        // chopped(1) drops the final c, so the label claims three bytes and only two follow.
        QTest::newRow("label past the end") << question(1).label("abc").data.chopped(1);
        QTest::newRow("name without its end") << question(1).label("abc").data;
        // Only the first byte of a two-byte pointer.
        QTest::newRow("half a pointer") << question(1).u8(0xC0).data;
        // The class is missing after the type.
        QTest::newRow("question without type") << question(1).label("a").end().u16(kPtr).data;
        QTest::newRow("more questions than written") << question(2).label("a").end().u16(kPtr).u16(1).data;
        QTest::newRow("more answers than written")
            << Bytes().header(0x8400, 0, 2, 0, 0).label("a").end().rr(kA, 1, 1, 4).u32(1).data;
        QTest::newRow("additional count beyond the records")
            << Bytes().header(0x8400, 0, 1, 0, 3).label("a").end().rr(kA, 1, 1, 4).u32(1).data;
        // Type and class, then only half of the 4-byte TTL.
        QTest::newRow("record header cut") << answer().label("a").end().u16(kA).u16(1).u16(0).data;
        // The data length promises 4 bytes and only 2 follow.
        QTest::newRow("data length past the end") << answer().label("a").end().rr(kA, 1, 1, 4).u16(1).data;
        // A data must be exactly 4 bytes, so both 3 and 5 fail though every byte is present.
        QTest::newRow("A of 3 bytes") << answer().label("a").end().rr(kA, 1, 1, 3).u16(1).u8(1).data;
        QTest::newRow("A of 5 bytes") << answer().label("a").end().rr(kA, 1, 1, 5).u32(1).u8(1).data;
        // AAAA data needs 16 bytes.
        QTest::newRow("AAAA of 4 bytes") << answer().label("a").end().rr(kAaaa, 1, 1, 4).u32(1).data;
        // The name runs on past the record's data, into bytes that happen to end it.
        QTest::newRow("PTR name longer than its data")
            << answer().label("a").end().rr(kPtr, 1, 1, 2).label("bcd").end().data;
        // The name b ends after 3 bytes, leaving the fourth byte of the data unused.
        QTest::newRow("PTR data longer than its name")
            << answer().label("a").end().rr(kPtr, 1, 1, 4).label("b").end().u8(0).data;
        // The 6 bytes hold priority, weight and port but no target name.
        QTest::newRow("SRV without target") << answer().label("a").end().rr(kSrv, 1, 1, 6).u16(0).u16(0).u16(8009).data;
        // The string claims 5 bytes, but the record's data ends after 2 of them; the bytes cdef
        // after it may not complete it.
        QTest::newRow("TXT string past its data")
            << answer().label("a").end().rr(kTxt, 1, 1, 3).u8(5).raw("ab").raw("cdef").data;
        // A data length of 1 cuts the 2-byte pointer in half, though the packet holds both bytes.
        QTest::newRow("pointer in PTR data cut by the data length")
            << answer().label("a").end().rr(kPtr, 1, 1, 1).pointer(12).data;
    }

    void malformedPacketsAreRejected()
    {
        QFETCH(QByteArray, packet);
        QVERIFY(!parseMessage(packet));
    }
};

CALYRA_TEST_GUILESS_MAIN(MdnsMessageTest)
#include "tst_mdns_message.moc"
