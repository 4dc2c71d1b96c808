/*
 * Tests MdnsRecordCache, which gathers parsed mDNS records with their arrival time and interface
 * and turns them into a CastDeviceList. Records come from the fake responder's packets read back
 * through parseMessage, so the cache sees what a real answer would give; addAll feeds them in with
 * a time in milliseconds and an interface name. The tests cover how records join into one device
 * and what a device needs to be listed. They also cover refresh and expiry times taken from the
 * TTL, goodbyes, cache-flush replacement, one entry per id across interfaces, and records of other
 * services.
 */
#include "core/cast/mdns_record_cache.h"
#include "support/fake_mdns_responder.h"

#include <QTest>

#include <algorithm>

using namespace calyra;
using namespace calyra::mdns;
using namespace calyra::test;

namespace {

const QString kEth = QStringLiteral("eth0");

AdvertisedReceiver salon()
{
    return AdvertisedReceiver::make("Chromecast-abc", QStringLiteral("Salon"), QStringLiteral("10.0.0.2"));
}

AdvertisedReceiver cuisine()
{
    return AdvertisedReceiver::make("Google-Home-def", QStringLiteral("Cuisine"), QStringLiteral("10.0.0.3"), 32219);
}

// TTL is in seconds, 120 by default; answers and additionals are merged, so the cache gets every
// record in the packets.
QList<ResourceRecord> recordsOf(const QList<AdvertisedReceiver> &receivers, quint32 ttl = 120)
{
    QList<ResourceRecord> records;
    const auto packets = FakeMdnsResponder::packets(receivers, FakeMdnsResponder::Shape::Production,
                                                    FakeMdnsResponder::Split::OnePacket, ttl);
    for (const QByteArray &packet : packets) {
        // Dereferenced without a check, since the responder's own packets are expected to parse.
        const Message message = *parseMessage(packet);
        records << message.answers << message.additionals;
    }
    return records;
}

// Every record gets the same arrival time, in milliseconds, and the same interface.
void addAll(MdnsRecordCache &cache, const QList<ResourceRecord> &records, qint64 now = 0, const QString &iface = kEth)
{
    for (const ResourceRecord &r : records)
        cache.add(r, iface, now);
}

} // namespace

class MdnsRecordCacheTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void assemblesReceiversByNameWhateverTheOrder()
    {
        QList<ResourceRecord> records = recordsOf({salon(), cuisine()});
        // Reversing puts the additional records ahead of the PTR that names the instance; the
        // result must not depend on that.
        std::reverse(records.begin(), records.end());
        MdnsRecordCache cache;
        addAll(cache, records);

        const CastDeviceList devices = cache.devices();
        QCOMPARE(devices.size(), 2);
        // Cuisine is listed before Salon, and the id is its instance label in lower case.
        QCOMPARE(devices[0].name, QStringLiteral("Cuisine"));
        QCOMPARE(devices[0].id, QStringLiteral("google-home-def"));
        QCOMPARE(devices[0].address, QHostAddress(QStringLiteral("10.0.0.3")));
        QCOMPARE(devices[0].port, 32219);
        QCOMPARE(devices[0].interfaceName, kEth);
        QCOMPARE(devices[1].name, QStringLiteral("Salon"));
        QCOMPARE(devices[1].address, QHostAddress(QStringLiteral("10.0.0.2")));
        QCOMPARE(devices[1].metadata.value(QStringLiteral("md")), QStringLiteral("Chromecast"));
    }

    void aReceiverNeedsAnAddressAPortAndAName_data()
    {
        QTest::addColumn<QList<QByteArray>>("txt");
        QTest::addColumn<QList<RecordType>>("dropped");
        QTest::addColumn<quint16>("port");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expectedName"); // empty: not listed
        QTest::addColumn<QString>("expectedId");

        const QByteArray instance = "Chromecast-abc._googlecast._tcp.local";
        const QList<QByteArray> txt = salon().txt;
        const QList<RecordType> none;
        QTest::newRow("complete") << txt << none << quint16(8009) << "10.0.0.2"
                                  << "Salon"
                                  << "chromecast-abc";
        // This row and the four after it each lack something a device needs (an A record, an SRV,
        // a usable address, a non-zero port), so nothing is listed.
        QTest::newRow("no address") << txt << QList{RecordType::A} << quint16(8009) << "10.0.0.2"
                                    << ""
                                    << "";
        QTest::newRow("no SRV") << txt << QList{RecordType::Srv} << quint16(8009) << "10.0.0.2"
                                << ""
                                << "";
        QTest::newRow("address 0.0.0.0") << txt << none << quint16(8009) << "0.0.0.0"
                                         << ""
                                         << "";
        QTest::newRow("multicast address") << txt << none << quint16(8009) << "224.0.0.251"
                                           << ""
                                           << "";
        QTest::newRow("port 0") << txt << none << quint16(0) << "10.0.0.2"
                                << ""
                                << "";
        // Without TXT, the name falls back to the instance label and the id to the full instance
        // name as written.
        QTest::newRow("no TXT: the instance names it") << txt << QList{RecordType::Txt} << quint16(8009) << "10.0.0.2"
                                                       << "Chromecast-abc" << QString::fromUtf8(instance);
        // ID=first is taken over id=second, FN counts as fn, and a bare flag with no = does no
        // harm.
        QTest::newRow("keys in any case, the first one counts")
            << QList<QByteArray>{"ID=first", "id=second", "FN=Bureau", "flag"} << none << quint16(8009) << "10.0.0.2"
            << "Bureau"
            << "first";
        // A name of only spaces counts as blank and falls back to the instance label.
        QTest::newRow("blank name: the instance label")
            << QList<QByteArray>{"id=x", "fn=  "} << none << quint16(8009) << "10.0.0.2"
            << "Chromecast-abc"
            << "x";
    }

    void aReceiverNeedsAnAddressAPortAndAName()
    {
        QFETCH(QList<QByteArray>, txt);
        QFETCH(QList<RecordType>, dropped);
        QFETCH(quint16, port);
        QFETCH(QString, address);
        QFETCH(QString, expectedName);
        QFETCH(QString, expectedId);

        AdvertisedReceiver receiver = salon();
        receiver.txt = txt;
        receiver.port = port;
        receiver.address = QHostAddress(address);
        QList<ResourceRecord> records = recordsOf({receiver});
        // Dropping records by type after parsing feeds the cache as if they were never sent.
        records.removeIf([&](const ResourceRecord &r) { return dropped.contains(r.type); });
        MdnsRecordCache cache;
        addAll(cache, records);

        const CastDeviceList devices = cache.devices();
        if (expectedName.isEmpty()) {
            QVERIFY(devices.isEmpty());
            return;
        }
        QCOMPARE(devices.size(), 1);
        QCOMPARE(devices[0].name, expectedName);
        QCOMPARE(devices[0].id, expectedId);
    }

    void aServiceIsAskedForAgainBeforeItsTtlRunsOut()
    {
        MdnsRecordCache cache;
        // TTL 10 s at 1000 ms: the refresh falls at 1000 + 80% of 10000 = 9000, and expiry at 1000
        // + 10000 = 11000.
        addAll(cache, recordsOf({salon()}, 10), 1000);
        QCOMPARE(cache.nextEventMs(), std::optional<qint64>(9000));
        QVERIFY(!cache.takeRefreshDue(8999));
        QVERIFY(cache.takeRefreshDue(9000));
        QVERIFY(!cache.takeRefreshDue(9500)); // once per answer
        // Once the refresh is taken, the next event is the expiry.
        QCOMPARE(cache.nextEventMs(), std::optional<qint64>(11000));

        // expire reports false at 10999 because nothing is yet due, then true at 11000 when Salon
        // is removed.
        QVERIFY(!cache.expire(10999));
        QCOMPARE(cache.devices().size(), 1);
        QVERIFY(cache.expire(11000));
        QVERIFY(cache.devices().isEmpty());
        // An empty cache has no next event.
        QCOMPARE(cache.nextEventMs(), std::nullopt);
    }

    void aGoodbyeRemovesOnlyItsReceiver()
    {
        MdnsRecordCache cache;
        addAll(cache, recordsOf({salon(), cuisine()}));
        // TTL 0 records for Salon act as a goodbye: without any expire call, Salon leaves the list
        // while Cuisine stays.
        addAll(cache, recordsOf({salon()}, 0), 5000);
        const CastDeviceList devices = cache.devices();
        QCOMPARE(devices.size(), 1);
        QCOMPARE(devices[0].name, QStringLiteral("Cuisine"));
    }

    void aCacheFlushReplacesOlderRecordsOnly()
    {
        MdnsRecordCache cache;
        addAll(cache, recordsOf({salon()}));
        AdvertisedReceiver moved = salon();
        moved.address = QHostAddress(QStringLiteral("10.0.0.9"));
        const QList<ResourceRecord> movedRecords = recordsOf({moved});
        const ResourceRecord newAddress = *std::find_if(movedRecords.cbegin(), movedRecords.cend(),
                                                        [](const ResourceRecord &r) {
                                                            return r.type == RecordType::A;
                                                        });
        QVERIFY(newAddress.cacheFlush);

        // Within a second it is a sibling of the first address; after, it replaces it.
        cache.add(newAddress, kEth, 500);
        // At 500 ms the older address is still the one the device reports.
        QCOMPARE(cache.devices().first().address, QHostAddress(QStringLiteral("10.0.0.2")));
        // Added again at 5000, 5 s after the first address came at 0, the cache-flush record
        // replaces it.
        cache.add(newAddress, kEth, 5000);
        QCOMPARE(cache.devices().first().address, QHostAddress(QStringLiteral("10.0.0.9")));
    }

    void oneEntryPerIdTheFirstInterfaceWins()
    {
        MdnsRecordCache cache;
        addAll(cache, recordsOf({salon()}), 0, QStringLiteral("wlan0"));
        // The same receiver seen 10 ms later on eth0 adds no second entry and does not move it.
        addAll(cache, recordsOf({salon()}), 10, kEth);
        const CastDeviceList devices = cache.devices();
        QCOMPARE(devices.size(), 1);
        QCOMPARE(devices[0].interfaceName, QStringLiteral("wlan0"));
    }

    void recordsOfOtherServicesAreNotKept()
    {
        ResourceRecord printer;
        printer.name = "_ipp._tcp.local";
        printer.type = RecordType::Ptr;
        printer.ttl = 120;
        printer.ptrName = "Printer._ipp._tcp.local";
        ResourceRecord sub = printer;
        // A subtype PTR under _googlecast is refused too, not only other services.
        sub.name = "_display._sub._googlecast._tcp.local";
        sub.ptrName = "Chromecast-abc._googlecast._tcp.local";
        MdnsRecordCache cache;
        // add returns false for a record it does not keep.
        QVERIFY(!cache.add(printer, kEth, 0));
        QVERIFY(!cache.add(sub, kEth, 0));
        QCOMPARE(cache.size(), 0);
    }
};

CALYRA_TEST_GUILESS_MAIN(MdnsRecordCacheTest)
#include "tst_mdns_record_cache.moc"
