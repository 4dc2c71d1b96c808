/*
 * Tests the bootstrap record and the code that fetches it: reading, writing, display and equality
 * of BootstrapConfig, then BootstrapRepository against a fake server, and BootstrapProvider on top
 * of it. The repository tests show that gateway statuses (502, 503, 504) are retried, three
 * requests per attempt over three attempts. After that the caller gets the last good record, or
 * the default one if there is none. Every other failure reaches the caller after a single request.
 * The provider tests check that a client rebuild or an invalidate fetches again while the source
 * keeps showing its previous value or error.
 */
#include "core/models/bootstrap_config.h"
#include "core/models/json_type_error.h"
#include "core/utils/clock.h"
#include "features/bootstrap/bootstrap_provider.h"
#include "features/bootstrap/data/bootstrap_repository.h"
#include "support/api_harness.h"
#include "support/await.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace calyra;
using namespace calyra::test;

// Registering FakeResponse as a metatype lets it serve as a QTest data column in the failure table
// below.
Q_DECLARE_METATYPE(calyra::test::FakeResponse)

namespace calyra {

// QTest calls this overload to print a BootstrapConfig when a QCOMPARE fails; the text is
// allocated with qstrdup because QTest frees it with delete[].
char *toString(const BootstrapConfig &config)
{
    return qstrdup(config.toString().toUtf8().constData());
}

} // namespace calyra

namespace {

// Every fake server rule and request count below is keyed by this path.
const QString kBootstrap = QStringLiteral("/api/calyra/apps/v2/bootstrap");

// JSON written with single quotes, which keeps the test tables readable.
QJsonValue json(const char *text)
{
    // Every single quote becomes a double quote, so the text cannot hold a real apostrophe; text
    // that does not parse gives a null document, and then an empty object is returned.
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text).replace('\'', '"'));
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

QByteArray jsonBytes(const char *text)
{
    // Same quote swap without parsing, for tests that feed raw bytes to the reader or compare
    // written bytes exactly.
    return QByteArray(text).replace('\'', '"');
}

BootstrapConfig versioned(const QString &version)
{
    // Records made here differ only by version, which lets a test tell which response a fetch
    // returned.
    return BootstrapConfig({{QStringLiteral("lyrics"), true}}, {}, version);
}

FakeResponse answer(const BootstrapConfig &config)
{
    // Wraps the record's JSON in the server's success envelope, as a good bootstrap answer.
    return FakeResponse::envelope(config.toJson());
}

} // namespace

class BootstrapTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each test runs with the Clock scale set to 0.01, and cleanup resets it so the setting does
    // not leak into the next test.
    void init() { Clock::setScale(0.01); }
    void cleanup() { Clock::reset(); }

    void readsTheRecord_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<BootstrapConfig>("expected");
        QTest::newRow("empty object") << jsonBytes("{}") << BootstrapConfig();
        QTest::newRow("nulls take the defaults")
            << jsonBytes("{'capabilities':null,'endpoints':null,'api_version':null}") << BootstrapConfig();
        // The unknown 'extra' member is expected to be ignored, and nested capabilities such as
        // the queue list are kept as given.
        QTest::newRow("every member") << jsonBytes("{'capabilities':{'tessel':true,'limits':{'queue':[1,2]}},"
                                                   "'endpoints':{'theme':'/v2/theme'},'api_version':'2','extra':1}")
                                      << BootstrapConfig(json("{'tessel':true,'limits':{'queue':[1,2]}}").toObject(),
                                                         json("{'theme':'/v2/theme'}").toObject(), QStringLiteral("2"));
    }

    void readsTheRecord()
    {
        QFETCH(QByteArray, document);
        QFETCH(BootstrapConfig, expected);
        QCOMPARE(BootstrapConfig::fromJson(JsonValue::parse(document)), expected);
    }

    void wrongKindsFailTheRead_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::newRow("version as a number") << jsonBytes("{'api_version':2}");
        QTest::newRow("capabilities as a list") << jsonBytes("{'capabilities':[]}");
        QTest::newRow("endpoints as a text") << jsonBytes("{'endpoints':'/v2'}");
        // A top-level array is rejected the same way as a member of the wrong kind.
        QTest::newRow("not an object") << jsonBytes("[]");
    }

    void wrongKindsFailTheRead()
    {
        QFETCH(QByteArray, document);
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, BootstrapConfig::fromJson(JsonValue::parse(document)));
    }

    void writesAndShowsTheRecord()
    {
        const BootstrapConfig config(json("{'b':{'x':[1,'y',null]},'a':2.5}").toObject(),
                                     json("{'home':'/v2/home'}").toObject(), QStringLiteral("3"));
        // Capability keys come out sorted ('a' before 'b') although the input listed 'b' first,
        // since QJsonObject keeps its keys in order; the three members keep a fixed order.
        QCOMPARE(config.toJsonBytes(),
                 jsonBytes("{'capabilities':{'a':2.5,'b':{'x':[1,'y',null]}},'endpoints':{'home':'/v2/home'},"
                           "'api_version':'3'}"));
        // The display form prints strings unquoted and null as null.
        QCOMPARE(config.toString(),
                 QStringLiteral("BootstrapConfig(capabilities: {a: 2.5, b: {x: [1, y, null]}}, "
                                "endpoints: {home: /v2/home}, apiVersion: 3)"));
        // Reading the written bytes back gives an equal record.
        QCOMPARE(BootstrapConfig::fromJson(JsonValue::parse(config.toJsonBytes())), config);
    }

    void equalityIsDeep()
    {
        const BootstrapConfig a(json("{'limits':{'queue':[1,2]}}").toObject(), {}, QStringLiteral("2"));
        const BootstrapConfig same(json("{'limits':{'queue':[1,2]}}").toObject(), {}, QStringLiteral("2"));
        const BootstrapConfig nestedDiffers(json("{'limits':{'queue':[1,3]}}").toObject(), {}, QStringLiteral("2"));
        QCOMPARE(a, same);
        // Equal records must hash alike so they can serve as hash keys.
        QCOMPARE(qHash(a), qHash(same));
        QVERIFY(a != nestedDiffers);
        // A different version alone makes two records unequal.
        QVERIFY(a != BootstrapConfig(a.capabilities(), {}, QStringLiteral("1")));
    }

    void emptyDataGivesTheDefaultRecord()
    {
        ApiHarness h;
        h.server.on("GET", kBootstrap, FakeResponse::envelope(QJsonObject()));
        // An envelope whose data is an empty object reads as the default record, as in the 'empty
        // object' row above.
        QCOMPARE(await(BootstrapRepository(h.client()).fetch()), BootstrapConfig());
    }

    void persistentGatewayFailureGivesTheFallbackAfterNineRequests()
    {
        ApiHarness h;
        h.server.on("GET", kBootstrap, FakeResponse::status(503));
        // With no good record yet, running out of retries gives the default record instead of an
        // error.
        QCOMPARE(await(BootstrapRepository(h.client()).fetch()), BootstrapConfig());

        const auto log = h.server.requests("GET", kBootstrap);
        // Nine requests are three repository attempts of three client requests each.
        QCOMPARE(log.size(), 9);
        // The client's own repeats (250, 500 ms) within each attempt; the repository's pauses
        // (250, then 500 ms) between attempts.
        const QList<qint64> pauses{250, 500, 250, 250, 500, 500, 250, 500};
        // Only lower bounds are checked, since a pause may last longer; the failing index is
        // printed to show which gap was too short.
        for (int i = 0; i < pauses.size(); ++i)
            QVERIFY2(log[i + 1].receivedAtMs - log[i].receivedAtMs >= pauses[i], qPrintable(QString::number(i)));
    }

    void gatewayFailureAfterAGoodRecordGivesThatRecord()
    {
        ApiHarness h;
        BootstrapRepository repository(h.client());
        h.server.on("GET", kBootstrap, answer(versioned(QStringLiteral("2"))));
        // This first fetch stores a good record in the repository, which the later gateway
        // failures fall back to.
        QCOMPARE(await(repository.fetch()), versioned(QStringLiteral("2")));

        h.server.on("GET", kBootstrap, FakeResponse::status(502));
        QCOMPARE(await(repository.fetch()), versioned(QStringLiteral("2")));
        h.server.on("GET", kBootstrap, FakeResponse::status(504));
        QCOMPARE(await(repository.fetch()), versioned(QStringLiteral("2")));
    }

    void aLaterAttemptCanSucceed()
    {
        ApiHarness h;
        // The three 503s use up the first attempt; the 502 is the first request of the second
        // attempt and the answer its second, so five requests in all.
        h.server.onSequence("GET", kBootstrap,
                            {FakeResponse::status(503), FakeResponse::status(503), FakeResponse::status(503),
                             FakeResponse::status(502), answer(versioned(QStringLiteral("2")))});
        BootstrapRepository repository(h.client());
        QCOMPARE(await(repository.fetch()), versioned(QStringLiteral("2")));
        QCOMPARE(h.server.count("GET", kBootstrap), 5);
        // A record reached after retries is also kept as the last good one.
        QCOMPARE(repository.lastRecord(), versioned(QStringLiteral("2")));
    }

    void otherFailuresArePassedOnEvenWithAGoodRecord_data()
    {
        QTest::addColumn<FakeResponse>("response");
        QTest::addColumn<bool>("typeError");
        QTest::newRow("500") << FakeResponse::status(500) << false;
        QTest::newRow("404") << FakeResponse::status(404) << false;
        QTest::newRow("envelope ok false") << FakeResponse::envelopeError(QStringLiteral("maintenance")) << false;
        QTest::newRow("version as a number") << FakeResponse::envelope(json("{'api_version':2}")) << true;
        // These rows fail while reading the envelope data as a record, so they throw JsonTypeError
        // rather than HttpFailure.
        QTest::newRow("data as a list") << FakeResponse::envelope(json("[]")) << true;
    }

    void otherFailuresArePassedOnEvenWithAGoodRecord()
    {
        QFETCH(FakeResponse, response);
        QFETCH(bool, typeError);
        ApiHarness h;
        BootstrapRepository repository(h.client());
        h.server.on("GET", kBootstrap, answer(versioned(QStringLiteral("2"))));
        await(repository.fetch());
        // Clearing the log leaves only the second fetch's requests in the count below.
        h.server.clearLog();

        h.server.on("GET", kBootstrap, response);
        if (typeError)
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, await(repository.fetch()));
        else
            QVERIFY_THROWS_EXCEPTION(HttpFailure, await(repository.fetch()));
        // These failures are not retried: exactly one request, and the stored good record is not
        // used.
        QCOMPARE(h.server.count("GET", kBootstrap), 1);
    }

    void unreachableServerIsPassedOn()
    {
        ApiHarness h;
        h.server.close();
        try {
            await(BootstrapRepository(h.client()).fetch());
            QFAIL("expected a failure");
        } catch (const HttpFailure &failure) {
            // A connection failure carries no status code, unlike the status failures above.
            QVERIFY(!failure.statusCode().has_value());
        }
    }

    void providerFetchesAgainWithANewRepositoryAtTheNextUseAfterTheClientIsRebuilt()
    {
        ApiHarness h;
        h.server.on("GET", kBootstrap, answer(versioned(QStringLiteral("2"))));
        BootstrapProvider provider(*h.clients);
        DataSource<BootstrapConfig> &source = provider.bootstrap();
        // Asking for the source starts the fetch at once.
        QVERIFY(source.loading());
        QTRY_VERIFY(source.hasValue() && !source.loading());
        QCOMPARE(*source.value().value(), versioned(QStringLiteral("2")));
        // Kept so the test can show later that the rebuild replaced the repository.
        const auto firstRepository = provider.repository();

        h.server.on("GET", kBootstrap, FakeResponse::status(503));
        h.clients->invalidate();
        // Fetched again only when next asked for.
        QTest::qWait(0);
        // Nothing has been requested since the rebuild, so the source is idle.
        QVERIFY(!source.loading());
        QCOMPARE(h.server.count("GET", kBootstrap), 1);
        // Asking again returns the same source object and starts the new fetch, which keeps the
        // old value while refreshing.
        QCOMPARE(&provider.bootstrap(), &source);
        QVERIFY(source.value().isRefreshing());
        QCOMPARE(*source.value().value(), versioned(QStringLiteral("2")));
        QTRY_VERIFY(!source.loading());
        // The rebuilt client's repository has no good record yet: the fallback stands in.
        QCOMPARE(*source.value().value(), BootstrapConfig());
        QVERIFY(provider.repository() != firstRepository);
        // One request before the rebuild plus the nine of a fully failed fetch.
        QCOMPARE(h.server.count("GET", kBootstrap), 1 + 9);
    }

    void providerRetryKeepsTheRepositoryAndShowsTheOldResultMeanwhile()
    {
        ApiHarness h;
        h.server.on("GET", kBootstrap, answer(versioned(QStringLiteral("2"))));
        BootstrapProvider provider(*h.clients);
        DataSource<BootstrapConfig> &source = provider.bootstrap();
        QTRY_VERIFY(source.hasValue() && !source.loading());

        h.server.on("GET", kBootstrap, FakeResponse::status(503));
        // invalidate keeps the repository, so its good version-2 record covers the 503s.
        provider.invalidate();
        QTRY_VERIFY(!source.loading());
        QCOMPARE(*source.value().value(), versioned(QStringLiteral("2")));

        h.server.on("GET", kBootstrap, FakeResponse::status(404));
        provider.invalidate();
        // A 404 is passed on, so the source ends in its error state.
        QTRY_VERIFY(source.hasError());
        QVERIFY(!source.loading());

        h.server.on("GET", kBootstrap, answer(versioned(QStringLiteral("3"))));
        provider.invalidate();
        // The new fetch has already started when invalidate returns.
        QVERIFY(source.value().isRefreshing());
        QVERIFY(source.value().hasError()); // the error view stays until the new result arrives
        QTRY_VERIFY(!source.loading());
        QVERIFY(!source.hasError());
        // Success clears the error and shows the new record.
        QCOMPARE(*source.value().value(), versioned(QStringLiteral("3")));
    }
};

CALYRA_TEST_GUILESS_MAIN(BootstrapTest)
#include "tst_bootstrap.moc"
