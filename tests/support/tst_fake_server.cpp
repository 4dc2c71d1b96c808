/*
 * Drives FakeServer with a real QNetworkAccessManager over loopback and checks what both sides
 * see: recorded requests, routing order, sequences, byte ranges, large and HEAD bodies, faults,
 * delays and connection reuse. init() gives every test a fresh server listening on a free port and
 * a fresh client. cleanup() destroys the client before the server, then resets the clock.
 */
#include "support/fake_server.h"

#include "core/utils/clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace calyra;
using namespace calyra::test;

using Fault = FakeResponse::Fault;

class FakeServerTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> m_server;
    std::unique_ptr<QNetworkAccessManager> m_nam;

    QNetworkReply *send(const QByteArray &method, const QString &path, const QByteArray &body = {},
                        const HeaderList &headers = {})
    {
        // The path, query included, is appended to the server's base URL, and headers are set raw,
        // exactly as given.
        QNetworkRequest request(QUrl(m_server->url(path)));
        for (const auto &[name, value] : headers)
            request.setRawHeader(name, value);
        // A custom "HEAD" verb would make the client wait for a body.
        auto *reply = method == "HEAD" ? m_nam->head(request) : m_nam->sendCustomRequest(request, method, body);
        // Parenting every reply to the manager means cleanup() frees all of a test's replies when
        // it resets the manager.
        reply->setParent(m_nam.get());
        return reply;
    }

    // Returns at once for an already finished reply, because a spy created after the signal would
    // wait in vain; otherwise it waits up to 10 seconds.
    static bool finish(QNetworkReply *reply)
    {
        if (reply->isFinished())
            return true;
        QSignalSpy finished(reply, &QNetworkReply::finished);
        return finished.wait(10000);
    }

    static int statusOf(QNetworkReply *reply)
    {
        // An invalid attribute converts to 0, so a reply with no HTTP status, such as one that
        // failed at the connection, reports 0.
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }

private Q_SLOTS:
    void init()
    {
        m_server = std::make_unique<FakeServer>();
        QVERIFY(m_server->listen());
        m_nam = std::make_unique<QNetworkAccessManager>();
    }

    void cleanup()
    {
        // Teardown order is client, then server, then the clock.
        m_nam.reset();
        m_server.reset();
        Clock::reset();
    }

    void recordsWhatTheClientSent()
    {
        // The route is registered with the decoded path, while the request below sends %20 and a
        // query string and still matches it.
        m_server->on("POST", "/api/a b", FakeResponse::envelope(QJsonObject{{"id", 7}}));
        QSignalSpy received(m_server.get(), &FakeServer::requestReceived);

        auto *reply = send("POST", "/api/a%20b?q=caf%C3%A9&n=2", R"({"name":"x"})",
                           {{"X-Custom", "Value"}, {"Content-Type", "application/json"}});
        QVERIFY(finish(reply));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(QJsonDocument::fromJson(reply->readAll()).object(),
                 (QJsonObject{{"ok", true}, {"data", QJsonObject{{"id", 7}}}}));

        QCOMPARE(received.count(), 1);
        QCOMPARE(m_server->count("POST", "/api/a b"), 1);
        const RecordedRequest req = m_server->requests().constFirst();
        QCOMPARE(req.method, "POST");
        QCOMPARE(req.path, "/api/a b");
        QCOMPARE(req.rawPath, "/api/a%20b");
        QCOMPARE(req.query.queryItemValue("q", QUrl::FullyDecoded), QStringLiteral("café"));
        QCOMPARE(req.query.queryItemValue("n"), "2");
        QCOMPARE(req.header("x-custom"), "Value");
        QVERIFY(!req.hasHeader("Authorization"));
        QCOMPARE(req.body, R"({"name":"x"})");
        QCOMPARE(req.jsonBody(), QJsonValue(QJsonObject{{"name", "x"}}));
        QVERIFY(req.receivedAtMs > 0);
        // The signal argument arrives as a QVariant and is readable as RecordedRequest through the
        // declared metatype.
        QCOMPARE(received.first().first().value<RecordedRequest>().path, req.path);
    }

    void routesBySpecificity_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");

        // Every row shares the route table built in the test body; GET /v2/tracks also matches the
        // /v2/ and "*" /v2/tracks prefixes, yet the exact route answers.
        QTest::newRow("exact") << QByteArray("GET") << "/v2/tracks" << 200 << QByteArray("exact-new");
        QTest::newRow("exact beats prefix") << QByteArray("GET") << "/v2/tracks" << 200 << QByteArray("exact-new");
        // DELETE has no exact route, and of the prefixes only the "*" one accepts DELETE.
        QTest::newRow("other method on exact path falls to prefix")
            << QByteArray("DELETE") << "/v2/tracks" << 200 << QByteArray("any-prefix");
        QTest::newRow("longest prefix") << QByteArray("GET") << "/v2/tracks/9" << 200 << QByteArray("long-prefix");
        QTest::newRow("short prefix") << QByteArray("GET") << "/v2/albums" << 200 << QByteArray("short-prefix");
        QTest::newRow("star method") << QByteArray("PUT") << "/any" << 200 << QByteArray("star");
        // The query is stripped before routing, so this request hits the exact route.
        QTest::newRow("query ignored") << QByteArray("GET") << "/v2/tracks?x=1" << 200 << QByteArray("exact-new");
        // The 404 body is compared below as parsed JSON rather than as text.
        QTest::newRow("unrouted") << QByteArray("GET") << "/nowhere" << 404
                                  << QByteArray(R"({"error":"not_found","ok":false})");
    }

    void routesBySpecificity()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);

        m_server->on("GET", "/v2/tracks", FakeResponse::text("exact-old"));
        // The second registration for GET /v2/tracks replaces the first, so "exact-old" is never
        // served.
        m_server->on("GET", "/v2/tracks", FakeResponse::text("exact-new"));
        m_server->onPrefix("GET", "/v2/", [](const RecordedRequest &) { return FakeResponse::text("short-prefix"); });
        m_server->onPrefix("GET", "/v2/tracks/",
                           [](const RecordedRequest &) { return FakeResponse::text("long-prefix"); });
        m_server->onPrefix("*", "/v2/tracks", [](const RecordedRequest &) { return FakeResponse::text("any-prefix"); });
        m_server->on("*", "/any", FakeResponse::text("star"));

        auto *reply = send(method, path);
        QVERIFY(finish(reply));
        QCOMPARE(statusOf(reply), status);
        const QByteArray received = reply->readAll();
        if (status == 404)
            QCOMPARE(QJsonDocument::fromJson(received), QJsonDocument::fromJson(body));
        else
            QCOMPARE(received, body);
    }

    void sequenceRepeatsItsLastAnswer()
    {
        m_server->onSequence("GET", "/s",
                             {FakeResponse::status(503), FakeResponse::text("one"), FakeResponse::text("two")});
        // A status-only answer has an empty body, and the fourth request repeats the last entry.
        const QList<QPair<int, QByteArray>> expected{{503, ""}, {200, "one"}, {200, "two"}, {200, "two"}};
        for (const auto &[status, body] : expected) {
            auto *reply = send("GET", "/s");
            QVERIFY(finish(reply));
            QCOMPARE(statusOf(reply), status);
            QCOMPARE(reply->readAll(), body);
        }
        QCOMPARE(m_server->count("GET", "/s"), 4);
        // Sequential requests share one kept-alive connection.
        QCOMPARE(m_server->connectionsAccepted(), 1);
    }

    void servesByteRanges_data()
    {
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentRange");

        QTest::newRow("none") << QByteArray() << 200 << QByteArray("0123456789") << QByteArray();
        QTest::newRow("closed") << QByteArray("bytes=2-5") << 206 << QByteArray("2345") << QByteArray("bytes 2-5/10");
        QTest::newRow("open") << QByteArray("bytes=7-") << 206 << QByteArray("789") << QByteArray("bytes 7-9/10");
        QTest::newRow("suffix") << QByteArray("bytes=-3") << 206 << QByteArray("789") << QByteArray("bytes 7-9/10");
        QTest::newRow("end clamped") << QByteArray("bytes=8-100") << 206 << QByteArray("89")
                                     << QByteArray("bytes 8-9/10");
        QTest::newRow("past end") << QByteArray("bytes=10-") << 416 << QByteArray() << QByteArray("bytes */10");
    }

    void servesByteRanges()
    {
        QFETCH(QByteArray, range);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentRange);

        m_server->on("GET", "/audio",
                     [](const RecordedRequest &req) { return FakeResponse::bytes(req, "0123456789", "audio/wav"); });
        HeaderList headers;
        if (!range.isEmpty())
            headers.emplaceBack("Range", range);
        auto *reply = send("GET", "/audio", {}, headers);
        QVERIFY(finish(reply));
        QCOMPARE(statusOf(reply), status);
        QCOMPARE(reply->readAll(), body);
        QCOMPARE(reply->rawHeader("Content-Range"), contentRange);
        if (status != 416)
            QCOMPARE(reply->rawHeader("Accept-Ranges"), "bytes");
    }

    void largeBodyArrivesWholeAndHeadGetsHeadersOnly()
    {
        // 27 MiB of a 23-letter cycle, so a missing, duplicated or reordered chunk changes the
        // content and fails the comparison.
        QByteArray big(27 * 1024 * 1024, Qt::Uninitialized);
        for (qsizetype i = 0; i < big.size(); ++i)
            big[i] = char('a' + i % 23);
        m_server->on("GET", "/big", FakeResponse::rawJson(big));

        auto *reply = send("GET", "/big");
        QVERIFY(finish(reply));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QVERIFY(reply->readAll() == big);

        // No HEAD route exists, so the GET route answers with the full Content-Length but without
        // a body.
        auto *head = send("HEAD", "/big");
        QVERIFY(finish(head));
        QCOMPARE(statusOf(head), 200);
        QCOMPARE(head->header(QNetworkRequest::ContentLengthHeader).toLongLong(), big.size());
        QVERIFY(head->readAll().isEmpty());

        // The connection stays usable after a HEAD.
        m_server->on("GET", "/small", FakeResponse::text("ok"));
        auto *after = send("GET", "/small");
        QVERIFY(finish(after));
        QCOMPARE(after->readAll(), "ok");
    }

    void abortedDownloadLeavesServerWorking()
    {
        // Half the body, then nothing: on an idle machine a whole 32 MiB could arrive before the
        // first progress signal is seen, and abort() would come too late.
        m_server
            ->on("GET", "/big",
                 FakeResponse::text(QByteArray(32 * 1024 * 1024, 'x')).withFault(FakeResponse::Fault::NeverFinishBody));
        m_server->on("GET", "/small", FakeResponse::text("ok"));

        auto *reply = send("GET", "/big");
        // Waits until part of the body has arrived, so the abort hits a response that is still in
        // progress.
        QTRY_VERIFY(reply->bytesAvailable() > 0);
        reply->abort();
        QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);

        auto *next = send("GET", "/small");
        QVERIFY(finish(next));
        QCOMPARE(next->readAll(), "ok");
    }

    void faultsAreVisibleToTheClient_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<bool>("finishes");
        QTest::addColumn<qint64>("bodyBytesSeen");

        // The body is 100,000 bytes, so each half-body fault delivers 50,000.
        QTest::newRow("close mid body") << Fault::CloseMidBody << true << qint64(50'000);
        QTest::newRow("close without answer") << Fault::CloseWithoutAnswer << true << qint64(0);
        QTest::newRow("never finish body") << Fault::NeverFinishBody << false << qint64(50'000);
        QTest::newRow("no answer") << Fault::NoAnswer << false << qint64(0);
    }

    void faultsAreVisibleToTheClient()
    {
        QFETCH(Fault, fault);
        QFETCH(bool, finishes);
        QFETCH(qint64, bodyBytesSeen);

        m_server->on("GET", "/f", FakeResponse::text(QByteArray(100'000, 'z')).withFault(fault));
        auto *reply = send("GET", "/f");
        QSignalSpy finished(reply, &QNetworkReply::finished);

        if (finishes) {
            QVERIFY(finished.wait(10000));
            QVERIFY(reply->error() != QNetworkReply::NoError);
        } else {
            // The two faults that never finish must leave the reply open for at least 300 ms; the
            // partial body is then checked and the reply is aborted by hand.
            QVERIFY(!finished.wait(300));
            QTRY_COMPARE(reply->bytesAvailable(), bodyBytesSeen);
            reply->abort();
        }
        if (fault == Fault::CloseMidBody)
            QCOMPARE(reply->bytesAvailable(), bodyBytesSeen);
        QVERIFY(m_server->count("GET", "/f") >= 1);

        // Other requests keep being served after the fault.
        m_server->on("GET", "/f", FakeResponse::text("fine"));
        auto *next = send("GET", "/f");
        QVERIFY(finish(next));
        QCOMPARE(next->readAll(), "fine");
    }

    void delayHoldsTheAnswerBack()
    {
        m_server->on("GET", "/slow", FakeResponse::text("late").withDelay(400));
        auto *reply = send("GET", "/slow");
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // Nothing finishes in the first 200 ms of the 400 ms delay, yet the request is already
        // logged, because dispatch() records it before any delay is served.
        QVERIFY(!finished.wait(200));
        QCOMPARE(m_server->count("GET", "/slow"), 1);
        QVERIFY(finished.wait(10000));
        QCOMPARE(reply->readAll(), "late");
    }

    void connectionCloseIsHonoured()
    {
        m_server->on("GET", "/c", FakeResponse::text("bye"));
        for (int i = 0; i < 2; ++i) {
            // Sending Connection: close on each request makes each one use its own TCP connection,
            // so two requests give two accepted connections.
            auto *reply = send("GET", "/c", {}, {{"Connection", "close"}});
            QVERIFY(finish(reply));
            QCOMPARE(reply->readAll(), "bye");
        }
        QCOMPARE(m_server->connectionsAccepted(), 2);
    }
};

// Registers the class under this file's base name, tst_fake_server, run with a QCoreApplication.
CALYRA_TEST_GUILESS_MAIN(FakeServerTest)
#include "tst_fake_server.moc"
