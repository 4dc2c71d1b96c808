/*
 * Runs MdnsCastBrowser against a FakeMdnsResponder on the loopback address and checks what it
 * reports through devicesChanged and devices(). Each test builds a Fixture, tells the responder
 * how to answer (record shape, how answers are split into packets, TTL, or not at all), starts the
 * browser, then polls the signal spy. The timing tests scale Clock and move it by hand with
 * advance, so query and refresh times can be checked to the millisecond. cleanup resets that
 * shared clock after every test.
 */
#include "core/cast/mdns_cast_browser.h"
#include "core/utils/clock.h"
#include "support/await.h"
#include "support/fake_mdns_responder.h"

#include <QSignalSpy>
#include <QTest>

using namespace calyra;
using namespace calyra::test;
using namespace std::chrono_literals;

namespace {

using Shape = FakeMdnsResponder::Shape;
using Split = FakeMdnsResponder::Split;

AdvertisedReceiver salon()
{
    return AdvertisedReceiver::make("Chromecast-abc", QStringLiteral("Salon"), QStringLiteral("127.0.0.2"));
}

AdvertisedReceiver cuisine()
{
    // Unlike salon(), this receiver passes its own port, so the port read back can be told apart
    // from Salon's.
    return AdvertisedReceiver::make("Google-Home-def", QStringLiteral("Cuisine"), QStringLiteral("127.0.0.3"), 32219);
}

QStringList namesOf(const CastDeviceList &devices)
{
    QStringList names;
    for (const CastDevice &device : devices)
        names.append(device.name);
    return names;
}

QStringList lastNames(const QSignalSpy &spy)
{
    // An empty spy yields an empty list instead of failing, so QTRY_COMPARE can poll before the
    // first emission; otherwise the names come from the CastDeviceList in the last emission's
    // first argument.
    return spy.isEmpty() ? QStringList() : namesOf(spy.last().first().value<CastDeviceList>());
}

// Lets due timers fire and datagrams already sent be read.
void settle()
{
    for (int i = 0; i < 3; ++i)
        await(Clock::sleep(0ms));
}

struct Fixture
{
    // Declared before browser so it is built first: members are initialised in declaration order,
    // and the browser's target needs responder.port().
    FakeMdnsResponder responder;
    MdnsCastBrowser browser{{{QHostAddress(QHostAddress::LocalHost), responder.port()}}};
    // Connected as soon as the browser exists, so every devicesChanged from start() on is
    // recorded.
    QSignalSpy changes{&browser, &MdnsCastBrowser::devicesChanged};
};

} // namespace

class MdnsCastBrowserTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Clock is shared by all tests; resetting it keeps one test's scale or advances from reaching
    // the next.
    void cleanup() { Clock::reset(); }

    void discoversReceiversInEveryAnswerShape_data()
    {
        QTest::addColumn<Shape>("shape");
        QTest::addColumn<Split>("split");
        QTest::newRow("production, one packet") << Shape::Production << Split::OnePacket;
        QTest::newRow("production, packet per receiver") << Shape::Production << Split::PacketPerReceiver;
        QTest::newRow("production, packet per record") << Shape::Production << Split::PacketPerRecord;
        QTest::newRow("legacy unicast, one packet") << Shape::LegacyUnicast << Split::OnePacket;
        QTest::newRow("legacy unicast, packet per record") << Shape::LegacyUnicast << Split::PacketPerRecord;
    }

    void discoversReceiversInEveryAnswerShape()
    {
        QFETCH(Shape, shape);
        QFETCH(Split, split);
        Fixture f;
        f.responder.setShape(shape);
        f.responder.setSplit(split);
        f.responder.setReceivers({salon(), cuisine()});
        f.browser.start();

        // Every row must end at Cuisine then Salon, so the order does not follow the order in
        // which the records arrive.
        QTRY_COMPARE(lastNames(f.changes), (QStringList{QStringLiteral("Cuisine"), QStringLiteral("Salon")}));
        // Each announcement is the whole list so far, never a delta or a half-read receiver.
        qsizetype previous = 0;
        for (const QList<QVariant> &change : std::as_const(f.changes)) {
            const auto devices = change.first().value<CastDeviceList>();
            // Strictly growing sizes mean no emission repeats or shrinks the list; with two
            // receivers that allows at most two emissions.
            QVERIFY(devices.size() > previous);
            previous = devices.size();
        }
        const CastDeviceList devices = f.browser.devices();
        QCOMPARE(devices[0].address, QHostAddress(QStringLiteral("127.0.0.3")));
        QCOMPARE(devices[0].port, 32219);
        // The id is compared in lower case, though the receiver was made as Google-Home-def.
        QCOMPARE(devices[0].id, QStringLiteral("google-home-def"));
        QCOMPARE(devices[0].interfaceName, QStringLiteral("lo"));
        QCOMPARE(devices[1].address, QHostAddress(QStringLiteral("127.0.0.2")));
        QCOMPARE(devices[1].metadata.value(QStringLiteral("fn")), QStringLiteral("Salon"));
    }

    void aGoodbyeRemovesItsReceiver()
    {
        Fixture f;
        f.responder.setReceivers({salon(), cuisine()});
        f.browser.start();
        QTRY_COMPARE(f.browser.devices().size(), 2);

        f.responder.sendGoodbye(salon());
        QTRY_COMPARE(lastNames(f.changes), QStringList{QStringLiteral("Cuisine")});
    }

    void malformedAnswersChangeNothing()
    {
        Fixture f;
        // With answering off, the query gets no reply, so every packet the browser reads below is
        // one this test sends.
        f.responder.setAnswering(false);
        f.browser.start();
        // Raw packets are sent only after the browser's first query has reached the responder.
        QTRY_COMPARE(f.responder.queryCount(), 1);

        const QByteArray good =
            FakeMdnsResponder::packets({salon(), cuisine()}, Shape::Production, Split::OnePacket, 120).first();
        // Prefixes of a valid answer, 0, 7, 14 and so on bytes long, each cut before its end.
        for (qsizetype size = 0; size < good.size(); size += 7)
            f.responder.sendRaw(good.first(size));
        // 512 bytes that each read as the first byte of a compression pointer.
        f.responder.sendRaw(QByteArray(512, '\xC0'));
        // A well-formed announcement after the junk shows the browser still reads packets.
        f.responder.announce(salon());

        QTRY_COMPARE(lastNames(f.changes), QStringList{QStringLiteral("Salon")});
        settle();
        // Exactly one emission: none of the cut or junk packets changed the list, and settle()
        // gives a late one time to show.
        QCOMPARE(f.changes.size(), 1);
    }

    void queriesBackOffUpToAMinute()
    {
        Clock::setScale(1000); // the clock moves only when the test moves it
        Fixture f;
        f.responder.setAnswering(false);
        f.browser.start();
        // After advancing kFirstQueryMax, the first query must have gone out.
        Clock::advance(MdnsCastBrowser::kFirstQueryMax);
        QTRY_COMPARE(f.responder.queryCount(), 1);

        // The gaps double from 1 s, then stay at 60 s: 32 s doubled would be 64 s, so the last two
        // gaps are both 60 s.
        const QList<std::chrono::milliseconds> pauses{1s, 2s, 4s, 8s, 16s, 32s, 60s, 60s};
        for (const auto pause : pauses) {
            const int before = f.responder.queryCount();
            // 10 ms short of a gap no query may go out; the final 10 ms must send exactly one.
            Clock::advance(pause - 10ms);
            settle();
            QCOMPARE(f.responder.queryCount(), before);
            Clock::advance(10ms);
            QTRY_COMPARE(f.responder.queryCount(), before + 1);
        }
    }

    void aListedReceiverIsAskedForBeforeItsTtlRunsOut()
    {
        Clock::setScale(1000);
        Fixture f;
        f.responder.setTtl(20);
        f.responder.setReceivers({salon()});
        f.browser.start();
        Clock::advance(MdnsCastBrowser::kFirstQueryMax);
        QTRY_COMPARE(f.browser.devices().size(), 1);

        // The regular queries are 32 s apart by the time this ends: only asking again at 80% of
        // the TTL keeps the 20 s records alive.
        for (int second = 0; second < 70; ++second) {
            Clock::advance(1s);
            settle();
        }
        QCOMPARE(f.browser.devices().size(), 1);
        // Refreshed records bring no new emission, so the count stays at the single one from
        // discovery.
        QCOMPARE(f.changes.size(), 1);

        f.responder.setAnswering(false);
        // Once answers stop, 20 s covers the whole TTL of the last answer, so its records run out.
        Clock::advance(20s);
        QTRY_VERIFY(f.browser.devices().isEmpty());
        // The removal is announced as an empty list.
        QCOMPARE(lastNames(f.changes), QStringList());
    }
};

CALYRA_TEST_GUILESS_MAIN(MdnsCastBrowserTest)
#include "tst_mdns_cast_browser.moc"
