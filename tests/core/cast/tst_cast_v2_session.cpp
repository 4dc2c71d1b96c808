/*
 * Checks CastV2Session end to end against a fake receiver that speaks the framed device protocol
 * and an HTTP server that hands out documents and streams. Each test opens a session through
 * open(), whose proxy factory and transformer write to a ProxyLog and a failure counter that the
 * fixture also holds, so a test can script failures beforehand and read what the proxy did
 * afterwards. init() builds a fresh receiver, server, log and counter for every test, and
 * cleanup() tears them down and restores the clock. Tests move logical time with Clock::advance,
 * watch background tasks through capture() and an Outcome, and sync with the device by roundTrip()
 * before asserting that nothing else happened.
 */
#include "core/cast/cast_error.h"
#include "core/cast/cast_frame_writer.h"
#include "core/cast/cast_v2_session.h"
#include "core/utils/clock.h"
#include "support/await.h"
#include "support/fake_cast_receiver.h"
#include "support/fake_server.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QtEndian>

using namespace calyra;
using namespace calyra::test;
using namespace std::chrono_literals;

namespace {

// Hand-built frames and injected answers are addressed on mediaNs; connectionNs is compared
// against the namespace of the CLOSE messages the session sends.
const QString mediaNs = QStringLiteral("urn:x-cast:com.google.cast.media");
const QString connectionNs = QStringLiteral("urn:x-cast:com.google.cast.tp.connection");

// What the session did with its proxy, kept after the session dropped it.
struct ProxyLog
{
    QHostAddress listenedOn;
    // Also numbers the served document paths, so the first document a session registers lives at
    // /cast/doc-1, which the LOAD payload check expects.
    int documents = 0;
    int streams = 0;
    int clears = 0;
    bool closed = false;
};

// Serves registered documents from a FakeServer so a receiver can fetch them.
class FakeProxy final : public CastMediaProxy
{
public:
    // The server may be null; documents then get an address on port 9 that nothing serves.
    FakeProxy(std::shared_ptr<ProxyLog> log, FakeServer *server)
        : m_log(std::move(log))
        , m_server(server)
    {
    }
    // Always succeeds and records the address, so a test can check which interface the session
    // chose to listen on.
    bool listen(const QHostAddress &address) override
    {
        m_log->listenedOn = address;
        return true;
    }
    void close() override { m_log->closed = true; }
    // Hands back the upstream URL unchanged and drops the headers, so the receiver fetches the
    // original stream directly.
    QUrl registerStream(const QUrl &upstream, const CastHeaders &) override
    {
        ++m_log->streams;
        return upstream;
    }
    // Playlists are counted as streams, since they go through registerStream.
    QUrl registerPlaylist(const QUrl &upstream, const CastHeaders &headers) override
    {
        return registerStream(upstream, headers);
    }
    // Each call bumps the counter before building the path, e.g. the second call serves
    // /cast/doc-2 with status 200 and the given content type.
    QUrl registerDocument(const QByteArray &body, const QByteArray &contentType) override
    {
        const QString path = QStringLiteral("/cast/doc-%1").arg(++m_log->documents);
        if (m_server)
            m_server->on("GET", path, FakeResponse::text(body, 200, contentType));
        return QUrl(m_server ? m_server->url(path) : QStringLiteral("http://127.0.0.1:9/") + path);
    }
    // Only counts; routes already added to the FakeServer stay served.
    void clearRegistrations() override { ++m_log->clears; }

private:
    std::shared_ptr<ProxyLog> m_log;
    // Not owned; it points at the fixture's m_http, which outlives every session in a test.
    FakeServer *m_server;
};

// One-entry playlist around the proxied stream, as the real transformer does.
class FakeTransformer final : public CastMediaTransformer
{
public:
    // Each transform first spends one of `failures`, throwing, while any are left.
    explicit FakeTransformer(std::shared_ptr<int> failures = std::make_shared<int>(0))
        : m_failures(std::move(failures))
    {
    }

    // Reads the shared failure counter on each call, so a test can set failures after the
    // transformer exists. The playlist's single 215.500 s entry matches the track's 215500 ms, and
    // "mp3" becomes the hlsSegmentFormat of the LOAD.
    CastLoadTarget transform(const CastMediaDescription &media, CastMediaProxy &proxy) override
    {
        if (*m_failures > 0) {
            --*m_failures;
            throw std::runtime_error("transform failed");
        }
        // Registered first because the playlist body embeds the URL it returns.
        const QUrl stream = proxy.registerStream(media.url, media.headers);
        const QByteArray playlist = "#EXTM3U\n#EXT-X-VERSION:3\n#EXTINF:215.500,\n" + stream.toEncoded()
            + "\n#EXT-X-ENDLIST\n";
        return {proxy.registerDocument(playlist, "application/x-mpegURL"), QStringLiteral("application/x-mpegURL"),
                QStringLiteral("mp3")};
    }

private:
    std::shared_ptr<int> m_failures;
};

// The default URL points at port 9, where nothing answers; the fetch test passes a served URL
// instead. The accented title checks that non-ASCII text reaches the LOAD metadata intact.
CastMediaDescription track(const QUrl &url = QUrl(QStringLiteral("http://127.0.0.1:9/stream/42?token=secret")))
{
    CastMediaDescription media;
    media.url = url;
    media.headers = {{"Authorization", "Bearer secret"}};
    media.title = QStringLiteral("Été indien");
    media.imageUrl = QUrl(QStringLiteral("http://127.0.0.1:9/cover/42.jpg"));
    media.durationMs = 215500;
    return media;
}

// done stays false until the captured task ends; error stays empty when it ends without a
// CastError.
struct Outcome
{
    bool done = false;
    QString error;
};

// Runs `task` in the background and records how it ended, for tests that move the clock meanwhile.
QCoro::Task<> capture(QCoro::Task<> task, std::shared_ptr<Outcome> outcome)
{
    // Only CastError is caught and its message kept; any other exception leaves the coroutine
    // before done is set.
    try {
        co_await std::move(task);
    } catch (const CastError &error) {
        outcome->error = error.message();
    }
    outcome->done = true;
}

// Blocking counterpart of capture(): returns the CastError message, or an empty string on success;
// other exceptions pass through to the caller.
QString errorOf(QCoro::Task<> task)
{
    try {
        await(std::move(task));
    } catch (const CastError &error) {
        return error.message();
    }
    return {};
}

// A bare four-byte big-endian length like a frame header, e.g. 1 << 20 gives 00 10 00 00; sent
// alone it announces a frame without any body.
QByteArray lengthPrefix(quint32 length)
{
    QByteArray header(4, Qt::Uninitialized);
    qToBigEndian(length, header.data());
    return header;
}

} // namespace

class TestCastV2Session : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeCastReceiver> m_receiver;
    // Serves the documents FakeProxy registers and, in the fetch test, the stream itself.
    std::unique_ptr<FakeServer> m_http;
    std::shared_ptr<ProxyLog> m_proxy;
    // Shared with every FakeTransformer open() creates, so setting it before open() scripts
    // transform failures.
    std::shared_ptr<int> m_transformFailures;
    // Running total of PONGs expected, because the receiver's PONG count is cumulative across
    // roundTrip() calls.
    int m_pongs = 0;

    // The factory captures the shared log and the server pointer, so every proxy the session
    // creates records into the same ProxyLog. await blocks until the open finishes and rethrows a
    // CastError if it fails.
    std::unique_ptr<CastV2Session> open()
    {
        auto log = m_proxy;
        FakeServer *server = m_http.get();
        CastV2Session::ProxyFactory factory = [log, server] { return std::make_unique<FakeProxy>(log, server); };
        return await(
            CastV2Session::open(m_receiver->device(), std::make_unique<FakeTransformer>(m_transformFailures), factory));
    }

    // The device pings and waits for our answer: everything it sent before has been handled.
    void roundTrip()
    {
        // The count is incremented before comparing, since each round trip adds exactly one PONG
        // to the receiver's total.
        m_receiver->sendPing();
        ++m_pongs;
        QTRY_COMPARE(m_receiver->count(QStringLiteral("PONG")), m_pongs);
    }

private Q_SLOTS:
    void init()
    {
        // Logical time stands still unless a test moves it.
        Clock::setScale(6e8);
        // Everything is rebuilt per test, and m_pongs is reset to match the fresh receiver's
        // counts.
        m_receiver = std::make_unique<FakeCastReceiver>();
        QVERIFY(m_receiver->listen());
        m_http = std::make_unique<FakeServer>();
        QVERIFY(m_http->listen());
        m_proxy = std::make_shared<ProxyLog>();
        m_transformFailures = std::make_shared<int>(0);
        m_pongs = 0;
    }

    void cleanup()
    {
        // Sessions are locals of the test functions and are already gone; the clock is restored
        // last for the next test.
        m_receiver.reset();
        m_http.reset();
        Clock::reset();
    }

    void typicalSequenceLaunchesConnectsAndLoads()
    {
        auto session = open();
        QCOMPARE(session->state(), CastSessionState::Connected);
        // The spy starts after open(), so it sees only durationChanged signals caused by the load.
        QSignalSpy durations(session.get(), &CastSession::durationChanged);

        CastMediaDescription media = track();
        // 90000 ms must appear as currentTime 90 in seconds.
        media.startPositionMs = 90'000;
        await(session->loadMedia(media));
        QCOMPARE(session->state(), CastSessionState::Playing);
        QCOMPARE(durations.last().at(0).toLongLong(), 215'500);

        QStringList sequence;
        for (const auto &message : m_receiver->messages())
            sequence << message.type + QLatin1Char('>') + message.destinationId;
        // Expected order: connect to the platform, ask its status, launch the app, connect to the
        // app's transport, then load.
        const QString transport = FakeCastReceiver::transportId;
        QCOMPARE(sequence,
                 (QStringList{"CONNECT>receiver-0", "GET_STATUS>receiver-0", "LAUNCH>receiver-0",
                              "CONNECT>" + transport, "LOAD>" + transport}));
        QCOMPARE(m_receiver->messages(QStringLiteral("LAUNCH")).at(0).payload.value("appId").toString(),
                 QStringLiteral("CC1AD845"));
        for (const auto &message : m_receiver->messages())
            QCOMPARE(message.sourceId, QStringLiteral("sender-0"));

        // contentId is the proxied playlist document rather than the track URL; duration 215.5 is
        // the track's 215500 ms in seconds, and the image URL passes through unchanged.
        const QJsonObject load = m_receiver->messages(QStringLiteral("LOAD")).at(0).payload;
        const QJsonObject expected{
            {"type", "LOAD"},
            {"requestId", 3},
            {"autoplay", true},
            {"currentTime", 90},
            {"media",
             QJsonObject{
                 {"contentId", m_http->url("/cast/doc-1")},
                 {"contentType", "application/x-mpegURL"},
                 {"streamType", "BUFFERED"},
                 {"duration", 215.5},
                 {"hlsSegmentFormat", "mp3"},
                 {"metadata",
                  QJsonObject{{"metadataType", 0},
                              {"title", QStringLiteral("Été indien")},
                              {"images", QJsonArray{QJsonObject{{"url", "http://127.0.0.1:9/cover/42.jpg"}}}}}},
             }},
        };
        QCOMPARE(load, expected);
        // Request ids count from 1 on this connection.
        QCOMPARE(m_receiver->messages(QStringLiteral("GET_STATUS")).at(0).payload.value("requestId").toInt(), 1);
        QCOMPARE(m_receiver->messages(QStringLiteral("LAUNCH")).at(0).payload.value("requestId").toInt(), 2);

        // The proxy faces the device, and only this socket accepted the device's certificate.
        QCOMPARE(m_proxy->listenedOn, QHostAddress(QHostAddress::LocalHost));
        // The process-wide default still verifies peers, so accepting the device's certificate
        // stayed confined to the session's socket.
        QVERIFY(QSslConfiguration::defaultConfiguration().peerVerifyMode() != QSslSocket::VerifyNone);
    }

    void messagesAreSentWithoutWaitingForAcknowledgements()
    {
        auto session = open();
        // Nagle's algorithm would hold LOAD back until the device acknowledges the CONNECT sent
        // just before it, which it answers with nothing: a delayed ACK, 40 ms on Linux.
        const QList<QSslSocket *> sockets = session->findChildren<QSslSocket *>();
        // findChildren only sees the socket because it is parented to the session; exactly one TLS
        // socket is expected.
        QCOMPARE(sockets.size(), 1);
        QCOMPARE(sockets[0]->socketOption(QAbstractSocket::LowDelayOption).toInt(), 1);
    }

    void commandsCarryTheMediaSessionId()
    {
        // With the app already running the launch is skipped, and the test still gets a media
        // session from the load.
        m_receiver->setAppRunning(true);
        auto session = open();
        await(session->loadMedia(track()));
        const qint64 mediaSession = m_receiver->mediaSessionId();

        await(session->pause());
        QCOMPARE(session->state(), CastSessionState::Paused);
        // Sent while paused, so the SEEK carries resumeState PLAYBACK_PAUSE and 30500 ms becomes
        // currentTime 30.5.
        await(session->seek(30'500));
        QCOMPARE(session->positionMs(), 30'500);
        await(session->play());
        QCOMPARE(session->state(), CastSessionState::Playing);
        await(session->stop());
        QCOMPARE(session->state(), CastSessionState::Idle);

        const auto seek = m_receiver->messages(QStringLiteral("SEEK")).at(0).payload;
        QCOMPARE(seek.value("currentTime").toDouble(), 30.5);
        QCOMPARE(seek.value("resumeState").toString(), QStringLiteral("PLAYBACK_PAUSE"));
        for (const QString type : {"PAUSE", "SEEK", "PLAY", "STOP"}) {
            const auto sent = m_receiver->messages(type);
            QCOMPARE(sent.size(), 1);
            QCOMPARE(sent.at(0).payload.value("mediaSessionId").toInteger(), mediaSession);
            QCOMPARE(sent.at(0).destinationId, FakeCastReceiver::transportId);
        }
        // Stopping drops what the proxy served; the session stays open.
        QCOMPARE(m_proxy->clears, 2);
        QVERIFY(!m_proxy->closed);
    }

    void reusesTheRunningMediaReceiver()
    {
        m_receiver->setAppRunning(true);
        auto session = open();
        QCOMPARE(m_receiver->count(QStringLiteral("LAUNCH")), 0);
        // QTRY because the receiver records the transport CONNECT asynchronously; the second
        // CONNECT must target the app transport.
        QTRY_COMPARE(m_receiver->count(QStringLiteral("CONNECT")), 2);
        QCOMPARE(m_receiver->messages(QStringLiteral("CONNECT")).at(1).destinationId, FakeCastReceiver::transportId);
    }

    void launchErrorFailsTheOpenWithItsReason()
    {
        m_receiver->setLaunchError(QStringLiteral("NOT_ALLOWED"));
        QString error;
        try {
            // open() lets the CastError out of await; the check only needs the device's reason
            // inside the message.
            open();
        } catch (const CastError &e) {
            error = e.message();
        }
        QVERIFY2(error.contains(QLatin1String("NOT_ALLOWED")), qPrintable(error));
    }

    void unreachableDeviceFailsAfterTenSeconds()
    {
        // Accepts TCP but never speaks TLS.
        QTcpServer mute;
        // Accepts TCP but never answers the TLS handshake, so the open can only end by timing out.
        QVERIFY(mute.listen(QHostAddress::LocalHost));
        CastDevice device = m_receiver->device();
        device.port = mute.serverPort();
        auto outcome = std::make_shared<Outcome>();
        auto opening = [](CastDevice target) -> QCoro::Task<> {
            auto transformer = std::make_unique<FakeTransformer>();
            // An empty factory; this test only looks at how the open fails.
            CastV2Session::ProxyFactory noProxy;
            auto session = co_await CastV2Session::open(target, std::move(transformer), noProxy);
        };
        auto task = capture(opening(device), outcome);
        QTRY_VERIFY(mute.hasPendingConnections());
        // At 9 s the open must still be pending; processEvents lets anything due run before that
        // is checked.
        Clock::advance(9s);
        QCoreApplication::processEvents();
        QVERIFY(!outcome->done);
        // The tenth second reaches the limit and the open fails with a message containing
        // "unreachable".
        Clock::advance(1s);
        QTRY_VERIFY(outcome->done);
        QVERIFY2(outcome->error.contains(QLatin1String("unreachable")), qPrintable(outcome->error));
    }

    void loadErrorsAreClear_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("error");
        // Each row pairs a device answer with text the error must contain; the detailed code 104
        // and the reason are expected to be echoed.
        QTest::newRow("load failed") << QJsonObject{{"type", "LOAD_FAILED"}, {"detailedErrorCode", 104}}
                                     << "could not play this stream (error 104)";
        QTest::newRow("load cancelled") << QJsonObject{{"type", "LOAD_CANCELLED"}} << "cancelled by another one";
        QTest::newRow("invalid request") << QJsonObject{{"type", "INVALID_REQUEST"}, {"reason", "BAD_PARAMETER"}}
                                         << "rejected the request (BAD_PARAMETER)";
    }

    void loadErrorsAreClear()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(QString, error);
        // The fake stays quiet on LOAD so the test can inject its own answer.
        m_receiver->ignore({QStringLiteral("LOAD")});
        auto session = open();
        auto outcome = std::make_shared<Outcome>();
        auto loading = capture(session->loadMedia(track()), outcome);
        QTRY_COMPARE(m_receiver->count(QStringLiteral("LOAD")), 1);
        // The answer copies the LOAD's requestId so the session matches it to the pending load;
        // after the failure the state must be Idle.
        answer.insert("requestId", m_receiver->messages(QStringLiteral("LOAD")).at(0).payload.value("requestId"));
        m_receiver->sendMessage(mediaNs, FakeCastReceiver::transportId, answer);
        QTRY_VERIFY(outcome->done);
        QVERIFY2(outcome->error.contains(error), qPrintable(outcome->error));
        QCOMPARE(session->state(), CastSessionState::Idle);
    }

    void scriptedLoadFailureReachesTheCaller()
    {
        // The receiver answers LOAD with a failure carrying code 411; 0 turns that off again.
        m_receiver->setLoadFailure(411);
        auto session = open();
        const QString error = errorOf(session->loadMedia(track()));
        QVERIFY2(error.contains(QLatin1String("411")), qPrintable(error));
        // The next load is not blocked by the failed one.
        m_receiver->setLoadFailure(0);
        await(session->loadMedia(track()));
        QCOMPARE(session->state(), CastSessionState::Playing);
    }

    void anyLoadFailureLetsTheNextLoadThrough()
    {
        *m_transformFailures = 1;
        auto session = open();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(session->loadMedia(track())));
        await(session->loadMedia(track()));
        QCOMPARE(m_receiver->count(QStringLiteral("LOAD")), 1);
        QCOMPARE(session->state(), CastSessionState::Playing);
    }

    void noMediaStatusWithinFifteenSecondsFailsTheLoad()
    {
        m_receiver->ignore({QStringLiteral("LOAD")});
        auto session = open();
        auto outcome = std::make_shared<Outcome>();
        auto loading = capture(session->loadMedia(track()), outcome);
        QTRY_COMPARE(m_receiver->count(QStringLiteral("LOAD")), 1);
        // After 10 s the round trip proves the device's messages were handled and the load is
        // still waiting.
        Clock::advance(10s);
        roundTrip();
        QVERIFY(!outcome->done);
        // Five more seconds reach 15 s, failing the load while the connection stays up.
        Clock::advance(5s);
        QTRY_VERIFY(outcome->done);
        QVERIFY2(outcome->error.contains(QLatin1String("15 s")), qPrintable(outcome->error));
        QVERIFY(session->state() != CastSessionState::Disconnected);
    }

    void sessionDroppedDuringALoadEndsTheLoad()
    {
        m_receiver->ignore({QStringLiteral("LOAD")});
        auto session = open();
        auto outcome = std::make_shared<Outcome>();
        auto loading = capture(session->loadMedia(track()), outcome);
        QTRY_COMPARE(m_receiver->count(QStringLiteral("LOAD")), 1);
        // Destroying the session with a load pending must still let the captured task finish.
        session.reset();
        // Without an answer the waiting load would stay suspended for ever, frames and all.
        QTRY_VERIFY(outcome->done);
    }

    void secondLoadIsIgnoredWhileOneIsInFlight()
    {
        m_receiver->ignore({QStringLiteral("LOAD")});
        auto session = open();
        auto first = std::make_shared<Outcome>();
        auto second = std::make_shared<Outcome>();
        auto loading = capture(session->loadMedia(track()), first);
        // A second load while one is unanswered ends at once, without error and without sending;
        // the round trip confirms only one LOAD went out.
        auto ignored = capture(session->loadMedia(track()), second);
        QVERIFY(second->done);
        QVERIFY(second->error.isEmpty());
        roundTrip();
        QCOMPARE(m_receiver->count(QStringLiteral("LOAD")), 1);
        QVERIFY(!first->done);

        // A MEDIA_STATUS with the LOAD's requestId settles the first load; BUFFERING becomes the
        // session state.
        QJsonObject status{{"type", "MEDIA_STATUS"},
                           {"requestId", m_receiver->messages(QStringLiteral("LOAD")).at(0).payload.value("requestId")},
                           {"status", QJsonArray{QJsonObject{{"mediaSessionId", 1}, {"playerState", "BUFFERING"}}}}};
        m_receiver->sendMessage(mediaNs, FakeCastReceiver::transportId, status);
        QTRY_VERIFY(first->done);
        QVERIFY(first->error.isEmpty());
        QCOMPARE(session->state(), CastSessionState::Buffering);
        // Once settled, loads go through again.
        auto third = std::make_shared<Outcome>();
        auto next = capture(session->loadMedia(track()), third);
        QTRY_COMPARE(m_receiver->count(QStringLiteral("LOAD")), 2);
    }

    void statusesBecomeStates_data()
    {
        QTest::addColumn<QJsonObject>("entry");
        QTest::addColumn<CastSessionState>("state");
        QTest::newRow("playing") << QJsonObject{{"playerState", "PLAYING"}} << CastSessionState::Playing;
        QTest::newRow("paused") << QJsonObject{{"playerState", "PAUSED"}} << CastSessionState::Paused;
        QTest::newRow("buffering") << QJsonObject{{"playerState", "BUFFERING"}} << CastSessionState::Buffering;
        QTest::newRow("idle, finished") << QJsonObject{{"playerState", "IDLE"}, {"idleReason", "FINISHED"}}
                                        << CastSessionState::Idle;
        // IDLE with an extended LOADING status maps to Loading rather than Idle.
        QTest::newRow("loading") << QJsonObject{{"playerState", "IDLE"},
                                                {"extendedStatus", QJsonObject{{"playerState", "LOADING"}}}}
                                 << CastSessionState::Loading;
        // After the load the state is Playing, so an unknown playerState must leave it there.
        QTest::newRow("unknown state keeps the last")
            << QJsonObject{{"playerState", "DANCING"}} << CastSessionState::Playing;
    }

    void statusesBecomeStates()
    {
        QFETCH(QJsonObject, entry);
        QFETCH(CastSessionState, state);
        auto session = open();
        await(session->loadMedia(track()));
        // The spy starts after the load, so any durationChanged here would come from the status
        // without media.
        QSignalSpy durations(session.get(), &CastSession::durationChanged);
        // Later statuses may leave the media out: the duration stays.
        entry.insert("mediaSessionId", m_receiver->mediaSessionId());
        // 12.25 s must read back as 12250 ms.
        entry.insert("currentTime", 12.25);
        m_receiver->sendMediaStatus(entry);
        QTRY_COMPARE(session->state(), state);
        // Rechecked after a round trip so a later status cannot have changed the state.
        roundTrip();
        QCOMPARE(session->state(), state);
        QCOMPARE(session->positionMs(), 12'250);
        QCOMPARE(session->durationMs(), 215'500);
        QCOMPARE(durations.size(), 0);
    }

    void positionRunsOnWhilePlayingOnly()
    {
        auto session = open();
        await(session->loadMedia(track()));
        QSignalSpy positions(session.get(), &CastSession::positionChanged);

        m_receiver->sendMediaStatus(QStringLiteral("PLAYING"), 10.0);
        QTRY_COMPARE(session->positionMs(), 10'000);
        // While PLAYING the position runs on with the clock: 10 s plus 3 s gives 13000 ms, also
        // emitted by positionChanged.
        Clock::advance(3s);
        QCOMPARE(session->positionMs(), 13'000);
        QTRY_COMPARE(positions.last().at(0).toLongLong(), 13'000);
        // Never past the end.
        m_receiver->sendMediaStatus(QStringLiteral("PLAYING"), 214.0);
        QTRY_COMPARE(session->positionMs(), 214'000);
        // 214 s plus 3 s would be 217 s; it is clamped to the 215.5 s duration.
        Clock::advance(3s);
        QCOMPARE(session->positionMs(), 215'500);

        m_receiver->sendMediaStatus(QStringLiteral("PAUSED"), 50.0);
        QTRY_COMPARE(session->state(), CastSessionState::Paused);
        positions.clear();
        // While paused the clock moving 5 s changes nothing and emits no position.
        Clock::advance(5s);
        roundTrip();
        QCOMPARE(session->positionMs(), 50'000);
        QCOMPARE(positions.size(), 0);
    }

    void heartbeatAnswersAndSurvivesWithPongs()
    {
        auto session = open();
        roundTrip(); // the device's PING got its PONG
        // Each 5 s step sends one PING to the platform; 30 s in all is past the 15 s limit of the
        // silent test, so the fake's PONGs are what keep the session Connected.
        for (int ping = 1; ping <= 6; ++ping) {
            Clock::advance(5s);
            QTRY_COMPARE(m_receiver->count(QStringLiteral("PING")), ping);
        }
        QCOMPARE(session->state(), CastSessionState::Connected);
        QCOMPARE(m_receiver->messages(QStringLiteral("PING")).at(0).destinationId, QStringLiteral("receiver-0"));
    }

    void silentDeviceIsDeadAfterFifteenSeconds()
    {
        auto session = open();
        await(session->loadMedia(track()));
        QSignalSpy states(session.get(), &CastSession::stateChanged);
        // From here the fake answers nothing, PINGs included.
        m_receiver->setSilent(true);
        // After 10 s of silence one PING goes out; at 15 s the device counts as dead.
        Clock::advance(10s);
        QTRY_COMPARE(m_receiver->count(QStringLiteral("PING")), 1);
        QCOMPARE(session->state(), CastSessionState::Playing);
        Clock::advance(5s);
        QTRY_COMPARE(session->state(), CastSessionState::Disconnected);
        // Only the move to Disconnected is emitted, and the proxy is closed with it.
        QCOMPARE(states.size(), 1);
        QVERIFY(m_proxy->closed);
    }

    void lostConnectionReportsDisconnectedOnce_data()
    {
        // Row values select the branch of the switch in the test below.
        QTest::addColumn<int>("how");
        QTest::newRow("socket dropped") << 0;
        QTest::newRow("app closed the session") << 1;
        QTest::newRow("platform closed the connection") << 2;
        QTest::newRow("app gone from the receiver status") << 3;
        QTest::newRow("frame over the cap") << 4;
    }

    void lostConnectionReportsDisconnectedOnce()
    {
        QFETCH(int, how);
        auto session = open();
        await(session->loadMedia(track()));
        QSignalSpy states(session.get(), &CastSession::stateChanged);
        switch (how) {
        case 0:
            m_receiver->dropConnections();
            break;
        case 1:
            m_receiver->sendClose(FakeCastReceiver::transportId);
            break;
        case 2:
            m_receiver->sendClose(QStringLiteral("receiver-0"));
            break;
        case 3:
            m_receiver->sendReceiverStatus(false);
            break;
        case 4:
            // Announces 1048576 bytes with no body following; the header alone must end the
            // connection.
            m_receiver->sendRaw(lengthPrefix(1 << 20));
            break;
        }
        QTRY_COMPARE(session->state(), CastSessionState::Disconnected);
        QVERIFY(m_proxy->closed);
        // The session closes its side, leaving the fake with no open connection.
        QTRY_COMPARE(m_receiver->openConnections(), 0);
        // A disconnect after the loss must not emit another state change, and later commands must
        // fail.
        await(session->disconnect());
        QCOMPARE(states.size(), 1);
        QVERIFY(!errorOf(session->play()).isEmpty());
    }

    void disconnectClosesTheAppAndThePlatformConnections()
    {
        auto session = open();
        await(session->loadMedia(track()));
        QSignalSpy states(session.get(), &CastSession::stateChanged);
        await(session->disconnect());
        QCOMPARE(session->state(), CastSessionState::Disconnected);
        QVERIFY(m_proxy->closed);
        // The app transport is closed before the platform connection, both on the connection
        // namespace.
        QTRY_COMPARE(m_receiver->count(QStringLiteral("CLOSE")), 2);
        const auto closes = m_receiver->messages(QStringLiteral("CLOSE"));
        QCOMPARE(closes.at(0).destinationId, FakeCastReceiver::transportId);
        QCOMPARE(closes.at(1).destinationId, QStringLiteral("receiver-0"));
        QCOMPARE(closes.at(0).nameSpace, connectionNs);
        QTRY_COMPARE(m_receiver->openConnections(), 0);
        QCOMPARE(states.size(), 1);
    }

    void badJsonFromTheDeviceIsIgnored()
    {
        auto session = open();
        await(session->loadMedia(track()));
        // Not JSON, a JSON array, a status that is not an array, and an entry with wrongly typed
        // fields.
        for (const QByteArray &payload :
             {QByteArray("{not json"), QByteArray("[1,2]"), QByteArray(R"({"type":"MEDIA_STATUS","status":7})"),
              QByteArray(R"({"type":"MEDIA_STATUS","status":[{"currentTime":"x","media":[]}]})")}) {
            // Sent from the transport to every sender on the media namespace, bypassing the fake's
            // own encoding of answers.
            CastFrame frame{FakeCastReceiver::transportId, QStringLiteral("*"), mediaNs, false, payload};
            m_receiver->sendRaw(encodeCastFrame(frame));
        }
        roundTrip();
        // State and duration must be untouched, and the session must still accept commands.
        QCOMPARE(session->state(), CastSessionState::Playing);
        QCOMPARE(session->durationMs(), 215'500);
        await(session->pause());
        QCOMPARE(session->state(), CastSessionState::Paused);
    }

    void receiverFetchesThePlaylistAndTheStream()
    {
        const QByteArray audio(100'000, 'a');
        m_http->on("GET", "/stream/42", [audio](const RecordedRequest &request) {
            return FakeResponse::bytes(request, audio, "audio/mpeg");
        });
        // The fake receiver fetches the LOAD's contentId and whatever the playlist points to,
        // recording each response.
        m_receiver->setFetchContent(true);
        auto session = open();
        await(session->loadMedia(track(QUrl(m_http->url("/stream/42")))));
        // Playlist first, then the stream it names; FakeProxy leaves the stream URL unchanged.
        QTRY_COMPARE(m_receiver->fetches().size(), 2);
        const auto playlist = m_receiver->fetches().at(0);
        QCOMPARE(playlist.status, 200);
        QVERIFY(playlist.body.startsWith("#EXTM3U"));
        const auto stream = m_receiver->fetches().at(1);
        QCOMPARE(stream.url, QUrl(m_http->url("/stream/42")));
        // 206 shows the stream came back as a partial response, not a whole 200 body.
        QCOMPARE(stream.status, 206);
        QVERIFY(stream.body.startsWith("aaaa"));
    }
};

CALYRA_TEST_GUILESS_MAIN(TestCastV2Session)
#include "tst_cast_v2_session.moc"
