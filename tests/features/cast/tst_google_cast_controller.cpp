/*
 * Tests the cast controller against a fake cast service and session, a fake audio backend and the
 * fake HTTP server. Each test builds a Fixture, which may seed the stored last device, signs in,
 * and serves stream headers before wiring the handler, service and controller. playLocally then
 * loads and plays a local queue, and connect() opens the session that the fake service records.
 * The logical clock is scaled so that it barely moves on its own, and advance() moves it and
 * drains posted events. This lets timing rules such as the 2 s first-chunk wait and the 900 ms
 * idle delay be checked to the millisecond.
 */
#include "core/audio/calyra_audio_handler.h"
#include "core/utils/clock.h"
#include "features/cast/google_cast_controller.h"
#include "features/cast/google_cast_state.h"
#include "features/cast/stored_cast_device.h"
#include "support/api_harness.h"
#include "support/await.h"
#include "support/fake_audio_backend.h"
#include "support/fake_cast.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace calyra;
using namespace calyra::test;
using namespace std::chrono_literals;

// Needed so that CastMediaType can serve as a QTest data column read back with QFETCH.
Q_DECLARE_METATYPE(calyra::CastMediaType)

namespace {

const QString kStreamPrefix = QStringLiteral("/api/calyra/apps/v2/stream/");
// The failure text handed to the fakes whenever a step is made to fail.
const QString kFailure = FakeCastSession::failure;

// With the default name, every field matches storedSalon(), so a stored Salon and a built one
// compare equal. The id comes from the name, so device("A") called twice gives equal devices.
CastDevice device(const QString &name = QStringLiteral("Salon"))
{
    CastDevice d;
    d.id = QStringLiteral("id-") + name;
    d.name = name;
    d.address = QHostAddress(QStringLiteral("192.168.1.20"));
    d.port = 8009;
    d.metadata = {{QStringLiteral("md"), QStringLiteral("Chromecast")}};
    return d;
}

MediaItem item(const QString &id)
{
    MediaItem media;
    media.id = id;
    media.title = id.toUpper();
    media.duration = 240s;
    // The controller turns coverFile into the cover URL sent to the receiver, ending in
    // /covers/t2.jpg for t2.
    media.extras = {{QStringLiteral("coverFile"), id + QStringLiteral(".jpg")}};
    return media;
}

// Lets the posted work of a step run; logical time stands still.
void settle()
{
    // Several rounds, so that posted work which posts more work in turn also runs before the test
    // looks at the state.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

void advance(Clock::Duration logical)
{
    // Moving the clock runs nothing by itself; settle() runs the work that the move has made due.
    Clock::advance(logical);
    settle();
}

// A controller over fakes; `stored` is the cast_last_device text present at construction.
struct Fixture
{
    explicit Fixture(const std::optional<QString> &stored = std::nullopt)
    {
        // Written before the controller exists, so the controller finds it when it is constructed.
        if (stored)
            await(h.repo().setCastLastDevice(*stored));
        h.settings.signIn(QStringLiteral("tok"), QStringLiteral("refresh"));
        // By default every stream answers with audio/mpeg, which the controller treats as a
        // progressive stream (Mp4).
        serveStreams("audio/mpeg");
        auto ownedBackend = std::make_unique<FakeAudioBackend>();
        // Raw pointers are kept before ownership moves into the handler and controller. They stay
        // valid as long as the Fixture lives.
        backend = ownedBackend.get();
        handler = std::make_unique<CalyraAudioHandler>(std::move(ownedBackend));
        auto ownedService = std::make_unique<FakeCastService>();
        service = ownedService.get();
        controller = std::make_unique<GoogleCastController>(std::move(ownedService), *handler, h.repo(), *h.clients);
    }

    void serveStreams(const QByteArray &contentType, FakeResponse::Fault fault = FakeResponse::Fault::None,
                      int status = 200)
    {
        // Everything is captured by value, so the handler keeps working after serveStreams
        // returns.
        h.server.onPrefix("GET", kStreamPrefix, [=](const RecordedRequest &) {
            return FakeResponse::text("ID3 and more", status, contentType).withFault(fault);
        });
    }

    // The local player plays `ids` from `current`.
    void playLocally(const QStringList &ids, int current, RepeatMode repeat = RepeatMode::None)
    {
        QList<MediaItem> items;
        QStringList urls;
        for (const QString &id : ids) {
            items << item(id);
            urls << h.server.url(kStreamPrefix + id);
        }
        await(handler->loadQueue(items, urls, std::nullopt, current));
        await(handler->setRepeatMode(repeat));
        await(handler->play());
        // Forgets the calls made while loading, so later checks see only what casting did to the
        // backend, such as a single pause.
        backend->clearCalls();
    }

    FakeCastSession &connect()
    {
        await(controller->connect(device()));
        // qFatal stops the whole run rather than one case, because a reference has to be returned.
        if (!service->session)
            qFatal("no session was opened");
        return *service->session;
    }

    [[nodiscard]] QStringList loadedIds() const
    {
        // Each id is the last path segment of a loaded URL, listed in load order across the
        // session.
        QStringList ids;
        if (service->session) {
            for (const CastMediaDescription &media : std::as_const(service->session->loads))
                ids << media.url.path().section(QLatin1Char('/'), -1);
        }
        return ids;
    }

    [[nodiscard]] const GoogleCastState &state() const { return controller->state(); }

    // Members are destroyed in reverse order, so the controller and handler go before h, whose
    // repository and clients they use.
    ApiHarness h;
    FakeAudioBackend *backend = nullptr;
    std::unique_ptr<CalyraAudioHandler> handler;
    FakeCastService *service = nullptr;
    std::unique_ptr<GoogleCastController> controller;
};

QString storedJson(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QJsonObject storedSalon()
{
    return QJsonObject{{"id", "id-Salon"},          {"name", "Salon"}, {"protocol", "chromecast"},
                       {"address", "192.168.1.20"}, {"port", 8009},    {"metadata", QJsonObject{{"md", "Chromecast"}}}};
}

} // namespace

class GoogleCastControllerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Frozen: a logical second lasts a real week, so only advance() moves the controller's time.
    void init() { Clock::setScale(6e8); }
    // Restores the normal clock, so the frozen scale does not carry over into the next test.
    void cleanup() { Clock::reset(); }

    void copyWithKeepsWhatIsLeftOutAndClearsTheError()
    {
        // Fields left out of the designated initialiser keep their values.
        const GoogleCastState start = GoogleCastState().copyWith(
            {.connected = true, .deviceName = "Salon", .positionMs = 5, .error = "old"});
        // clearError wins over an error given in the same call, so the error ends empty.
        const GoogleCastState next = start.copyWith({.casting = true, .error = "new", .clearError = true});
        QVERIFY(next.connected && next.casting);
        QCOMPARE(next.deviceName, QStringLiteral("Salon"));
        QCOMPARE(next.positionMs, 5);
        QCOMPARE(next.error, std::nullopt);
        // An empty patch yields a state equal to the original.
        QCOMPARE(start.copyWith({}), start);
        QCOMPARE(start.copyWith({.error = "new"}).error, QStringLiteral("new"));
    }

    void connectWithNothingLoadedOnlyConnects()
    {
        Fixture f;
        QSignalSpy changes(f.controller.get(), &GoogleCastController::stateChanged);
        FakeCastSession &session = f.connect();

        QVERIFY(f.state().connected);
        QVERIFY(!f.state().connecting);
        QVERIFY(!f.state().casting);
        QCOMPARE(f.state().deviceName, QStringLiteral("Salon"));
        QCOMPARE(f.state().sessionState, CastSessionState::Connected);
        QVERIFY(session.loads.isEmpty());
        QCOMPARE(f.service->connects.size(), 1);
        // Connecting, then connected: the whole state is replaced at each step.
        QCOMPARE(changes.size(), 2);
        // The last device is saved asynchronously, hence QTRY. The saved JSON matches
        // storedSalon() field for field.
        QTRY_COMPARE(f.h.repo().castLastDevice(), storedJson(storedSalon()));
    }

    void connectWhilePlayingCastsTheCurrentItemFromTheStart()
    {
        Fixture f;
        f.playLocally({"t1", "t2", "t3"}, 1);
        FakeCastSession &session = f.connect();

        // Local playback is paused exactly once when the cast takes over.
        QCOMPARE(f.backend->pauseCalls(), QList<bool>{true});
        QCOMPARE(session.loads.size(), 1);
        const CastMediaDescription &media = session.loads[0];
        QCOMPARE(media.url.toString(), f.h.server.url(kStreamPrefix + "t2"));
        // audio/mpeg with no m3u8 in the address counts as progressive, which is Mp4.
        QCOMPARE(media.type, CastMediaType::Mp4);
        QCOMPARE(media.streamContentType, QStringLiteral("audio/mpeg"));
        // The receiver's own request carries the listener's bearer token as a header.
        QCOMPARE(media.headers, (CastHeaders{{"Authorization", "Bearer tok"}}));
        QCOMPARE(media.title, QStringLiteral("T2"));
        QCOMPARE(media.imageUrl.toString(), f.h.server.url("/api/calyra/apps/v2/covers/t2.jpg"));
        // No start position: a fresh cast starts from the beginning, not at the local position.
        QCOMPARE(media.startPositionMs, std::nullopt);
        // 240 s from item(), expressed in milliseconds.
        QCOMPARE(media.durationMs, 240000);
        QVERIFY(f.state().casting);
        QVERIFY(!f.state().isPlaying);
        // The state stays Loading, and not playing, until the session reports otherwise.
        QCOMPARE(f.state().sessionState, CastSessionState::Loading);
        // The type was asked of the server with the listener's token.
        QCOMPARE(f.h.server.requests("GET", kStreamPrefix + "t2").last().bearerToken(), QByteArray("tok"));
    }

    void theMediaTypeComesFromTheAnswerOrTheAddress_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("fault");
        QTest::addColumn<CastMediaType>("type");
        QTest::addColumn<QString>("seenType");

        // The fault goes in as an int column and is cast back to FakeResponse::Fault in the test.
        const int none = int(FakeResponse::Fault::None);
        QTest::newRow("hls content type") << "t1" << QByteArray("application/vnd.apple.mpegurl") << 200 << none
                                          << CastMediaType::Hls << "application/vnd.apple.mpegurl";
        // The content type matches regardless of case, and the recorded type is lowercased.
        QTest::newRow("content type in capitals")
            << "t1" << QByteArray("Audio/X-MpegURL") << 200 << none << CastMediaType::Hls << "audio/x-mpegurl";
        // An .m3u8 path, in any case, makes the stream Hls even when the server says audio/mpeg.
        QTest::newRow("m3u8 in the address")
            << "list.M3U8" << QByteArray("audio/mpeg") << 200 << none << CastMediaType::Hls << "audio/mpeg";
        QTest::newRow("progressive stream")
            << "t1" << QByteArray("audio/flac") << 200 << none << CastMediaType::Mp4 << "audio/flac";
        // The headers alone decide the type; the test does not wait for the unfinished body.
        QTest::newRow("body still coming")
            << "t1" << QByteArray("audio/mpeg") << 200 << int(FakeResponse::Fault::NeverFinishBody)
            << CastMediaType::Mp4 << "audio/mpeg";
        // On a failed request the address is not consulted: the type is Mp4 and no content type is
        // recorded, despite the .m3u8 path.
        QTest::newRow("failed request skips the address test")
            << "list.m3u8" << QByteArray("application/vnd.apple.mpegurl") << 404 << none << CastMediaType::Mp4 << "";
    }
    void theMediaTypeComesFromTheAnswerOrTheAddress()
    {
        QFETCH(QString, id);
        QFETCH(QByteArray, contentType);
        QFETCH(int, status);
        QFETCH(int, fault);
        QFETCH(CastMediaType, type);
        QFETCH(QString, seenType);

        Fixture f;
        // Registered after the Fixture's default, and each row expects this answer to be the one
        // served.
        f.serveStreams(contentType, FakeResponse::Fault(fault), status);
        f.playLocally({id}, 0);
        FakeCastSession &session = f.connect();
        QCOMPARE(session.loads.size(), 1);
        QCOMPARE(session.loads[0].type, type);
        QCOMPARE(session.loads[0].streamContentType, seenType);
    }

    // Headers in, not one byte of body: the wait for it is bounded.
    void theFirstChunkIsAwaitedTwoSecondsAtMost()
    {
        Fixture f;
        f.h.server.onPrefix("GET", kStreamPrefix, [](const RecordedRequest &) {
            return FakeResponse::text("x", 200, "audio/mpeg").withFault(FakeResponse::Fault::NeverFinishBody);
        });
        f.playLocally({"t1"}, 0);
        // Not awaited: the connection stays pending while time is moved by hand below.
        auto connecting = f.controller->connect(device());
        QTRY_VERIFY(f.service->session);
        // Time moves only here, so the load comes no sooner than 2 s after the wait began.
        qint64 advancedMs = 0;
        // Each retry advances 100 ms of logical time and counts it. The comma operator makes the
        // load check the condition.
        QTRY_VERIFY((advance(100ms), advancedMs += 100, !f.service->session->loads.isEmpty()));
        // The count must reach 2000 ms, that is at least 20 steps, before any load appears.
        QVERIFY2(advancedMs >= 2000, qPrintable(QString::number(advancedMs)));
        QCOMPARE(f.service->session->loads[0].streamContentType, QStringLiteral("audio/mpeg"));
    }

    void skipsMoveInTheCastQueue_data()
    {
        QTest::addColumn<RepeatMode>("repeat");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("delta");
        QTest::addColumn<QStringList>("loaded");

        // "loaded" lists the session's loads: first the current item at connect, then the skip's
        // target.
        QTest::newRow("next") << RepeatMode::None << 1 << 1 << QStringList{"t2", "t3"};
        QTest::newRow("previous") << RepeatMode::None << 1 << -1 << QStringList{"t2", "t1"};
        QTest::newRow("next on the last, repeat all") << RepeatMode::All << 2 << 1 << QStringList{"t3", "t1"};
        // With repeat all, skipping wraps both ways: previous from index 0 loads t3.
        QTest::newRow("previous on the first, repeat all") << RepeatMode::All << 0 << -1 << QStringList{"t1", "t3"};
        // On the last item, with no repeat or with repeat one, skip next loads nothing more.
        QTest::newRow("next on the last, no repeat") << RepeatMode::None << 2 << 1 << QStringList{"t3"};
        QTest::newRow("next on the last, repeat one") << RepeatMode::One << 2 << 1 << QStringList{"t3"};
    }
    void skipsMoveInTheCastQueue()
    {
        QFETCH(RepeatMode, repeat);
        QFETCH(int, start);
        QFETCH(int, delta);
        QFETCH(QStringList, loaded);

        Fixture f;
        f.playLocally({"t1", "t2", "t3"}, start, repeat);
        f.connect();
        await(delta > 0 ? f.controller->skipToNext() : f.controller->skipToPrevious());
        QCOMPARE(f.loadedIds(), loaded);
        // The local queue does not move.
        QCOMPARE(f.handler->mediaItem()->id, QStringLiteral("t%1").arg(start + 1));
    }

    void idleReportsAdvanceOnce900msAfterTheLast()
    {
        Fixture f;
        f.playLocally({"t1", "t2", "t3"}, 0);
        FakeCastSession &session = f.connect();
        session.report(CastSessionState::Playing);
        QVERIFY(f.state().isPlaying);

        // The idle wait starts here at logical 0.
        session.report(CastSessionState::Idle);
        QVERIFY(!f.state().isPlaying);
        advance(500ms);
        // A second idle report at 500 ms restarts the 900 ms wait from this point.
        session.report(CastSessionState::Idle);
        // 899 ms after the last report, nothing has been loaded yet.
        advance(899ms);
        QCOMPARE(f.loadedIds(), QStringList{"t1"});
        // The last millisecond makes 900 ms, and t2 is loaded.
        advance(1ms);
        QTRY_COMPARE(f.loadedIds(), (QStringList{"t1", "t2"}));
        // A further 5 s with no new report loads nothing, so the advance happens once per idle
        // spell.
        advance(5s);
        QCOMPARE(f.loadedIds(), (QStringList{"t1", "t2"}));
    }

    void stopCastingResumesTheLocalItemAtTheReceiversPosition()
    {
        Fixture f;
        f.playLocally({"t1", "t2", "t3"}, 0);
        FakeCastSession &session = f.connect();
        await(f.controller->skipToNext());
        // Positions and durations come from the session as signals and are copied into the state.
        Q_EMIT session.positionChanged(90000);
        Q_EMIT session.durationChanged(240000);
        QCOMPARE(f.state().positionMs, 90000);
        QCOMPARE(f.state().durationMs, 240000);
        f.backend->clearCalls();

        await(f.controller->stopCasting());
        QCOMPARE(session.calls.last(), QStringLiteral("stop"));
        // Local playback seeks to the receiver's 90 s, yet on local item t1: the skip moved only
        // the cast queue, to t2.
        QCOMPARE(f.backend->seeks(), QList<Clock::Duration>{90s});
        // pause(false) resumes local playback.
        QCOMPARE(f.backend->pauseCalls(), QList<bool>{false});
        QCOMPARE(f.handler->mediaItem()->id, QStringLiteral("t1"));
        QVERIFY(f.state().connected);
        QVERIFY(!f.state().casting);
        QVERIFY(f.state().isPlaying);
        QCOMPARE(f.state().sessionState, CastSessionState::Connected);

        // Disarmed: an idle receiver no longer advances.
        session.report(CastSessionState::Idle);
        // Still t1 and t2: the idle report after stopping loads nothing.
        advance(1s);
        QCOMPARE(f.loadedIds(), (QStringList{"t1", "t2"}));
    }

    void castingAgainStartsAtTheReceiversLastPosition()
    {
        Fixture f;
        f.playLocally({"t1", "t2"}, 0);
        FakeCastSession &session = f.connect();
        Q_EMIT session.positionChanged(30000);
        // castCurrent reloads the item from the last position the session reported, 30 s.
        await(f.controller->castCurrent());
        QCOMPARE(session.loads.size(), 2);
        QCOMPARE(session.loads[1].startPositionMs, 30000);
        // Only that load: a skip starts at 0.
        await(f.controller->skipToNext());
        QCOMPARE(session.loads.size(), 3);
        QCOMPARE(session.loads[2].startPositionMs, std::nullopt);
    }

    void disconnectStartsOverButKeepsTheLastDevice()
    {
        Fixture f;
        f.playLocally({"t1", "t2"}, 0);
        FakeCastSession &session = f.connect();
        // The QPointer shows whether the controller has deleted the session.
        QPointer<FakeCastSession> closed(&session);
        f.controller->startDiscovery();
        f.service->announce({device("Cuisine")});
        f.backend->clearCalls();

        await(f.controller->disconnect());
        QVERIFY(closed);
        QCOMPARE(closed->calls.last(), QStringLiteral("disconnect"));
        // Disconnecting also stops the running discovery.
        QCOMPARE(f.service->discoveryStops, 1);
        // A default state with only the last device name kept: the devices found, connection and
        // playback fields are all reset.
        GoogleCastState expected;
        expected.lastDeviceName = QStringLiteral("Salon");
        QCOMPARE(f.state(), expected);
        // Local playback is not resumed, and the old session is heard no more.
        QVERIFY(f.backend->pauseCalls().isEmpty());
        if (closed)
            closed->report(CastSessionState::Idle);
        advance(1s);
        QCOMPARE(f.state(), expected);
        // The closed session is deleted later from the event loop, so QTRY waits for it.
        QTRY_VERIFY(!closed);
    }

    void aSessionThatEndsOnItsOwnOnlyChangesItsState()
    {
        Fixture f;
        f.playLocally({"t1"}, 0);
        FakeCastSession &session = f.connect();
        session.report(CastSessionState::Playing);
        // Snapshot taken so that only sessionState and isPlaying may change when the session ends
        // itself.
        GoogleCastState expected = f.state();

        session.report(CastSessionState::Disconnected);
        expected.sessionState = CastSessionState::Disconnected;
        expected.isPlaying = false;
        QCOMPARE(f.state(), expected);
        // The controller still counts itself as connected and casting.
        QVERIFY(f.state().connected && f.state().casting);
    }

    void failuresEndInTheErrorText_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("error");

        QTest::newRow("discovery cannot start") << "startDiscovery"
                                                << "Erreur: boom";
        QTest::newRow("discovery stream fails") << "discoveryFails"
                                                << "Erreur de découverte: boom";
        QTest::newRow("connection fails") << "connect"
                                          << "Connexion impossible à Salon: boom";
        QTest::newRow("load fails") << "load"
                                    << "Échec de lecture sur Salon: boom";
        QTest::newRow("transport commands fail silently") << "commands"
                                                          << "";
    }
    void failuresEndInTheErrorText()
    {
        QFETCH(QString, step);
        QFETCH(QString, error);

        Fixture f;
        if (step == "startDiscovery") {
            // The search fails as it starts, so discovering is off right after the call.
            f.service->discoveryFailure = kFailure;
            f.controller->startDiscovery();
            QVERIFY(!f.state().discovering);
        } else if (step == "discoveryFails") {
            f.controller->startDiscovery();
            f.service->fail(kFailure);
            QVERIFY(!f.state().discovering);
        } else if (step == "connect") {
            f.service->connectFailure = kFailure;
            await(f.controller->connect(device()));
            QVERIFY(!f.state().connecting && !f.state().connected);
            // A failed connection stores no last device.
            QCOMPARE(f.h.repo().castLastDevice(), std::nullopt);
        } else if (step == "load") {
            f.service->failSessionLoads = true;
            f.playLocally({"t1", "t2"}, 0);
            FakeCastSession &session = f.connect();
            QVERIFY(f.state().connected);
            // After a failed load the connection stays, but the controller is not casting.
            QVERIFY(!f.state().casting);
            // Disarmed: neither an idle report nor a skip loads anything more.
            session.report(CastSessionState::Idle);
            advance(1s);
            await(f.controller->skipToNext());
            QCOMPARE(f.loadedIds(), QStringList{"t1"});
        } else {
            f.service->failSessionCommands = true;
            f.playLocally({"t1"}, 0);
            f.connect();
            await(f.controller->play());
            await(f.controller->pause());
            await(f.controller->seek(5s));
            // A failed seek leaves the position at 0.
            QCOMPARE(f.state().positionMs, 0);
            // Stop and disconnect still update the state even though every session command fails.
            await(f.controller->stopCasting());
            QVERIFY(!f.state().casting);
            await(f.controller->disconnect());
            QVERIFY(!f.state().connected);
        }
        // Each step has its own prefix, naming the device where there is one, followed by the
        // failure text. Failed transport commands leave no error at all.
        QCOMPARE(f.state().errorText(), error);

        // The next attempt clears it.
        f.service->discoveryFailure.reset();
        f.controller->stopDiscovery();
        f.controller->startDiscovery();
        QCOMPARE(f.state().error, std::nullopt);
    }

    void seekMovesThePositionOnSuccess()
    {
        Fixture f;
        FakeCastSession &session = f.connect();
        await(f.controller->seek(61500ms));
        // The position is taken from the successful seek, without waiting for a report from the
        // receiver.
        QCOMPARE(session.calls.last(), QStringLiteral("seek 61500"));
        QCOMPARE(f.state().positionMs, 61500);
        await(f.controller->play());
        await(f.controller->pause());
        // calls holds seek, play and pause; mid(1) drops the seek.
        QCOMPARE(session.calls.mid(1), (QStringList{"play", "pause"}));
    }

    void discoveryListsTheLatestDevicesOfTheCurrentSearchOnly()
    {
        Fixture f;
        f.controller->startDiscovery();
        QVERIFY(f.state().discovering);
        // A second start while already discovering does not start another search.
        f.controller->startDiscovery();
        QCOMPARE(f.service->discoveryStarts, 1);

        f.service->announce({device("A")});
        // Each announcement replaces the list: the latest one wins, with no merging.
        f.service->announce({device("A"), device("B")});
        QCOMPARE(f.state().devices, (CastDeviceList{device("A"), device("B")}));
        QCOMPARE(f.state().deviceList().size(), 2);
        // deviceList() exposes each device as a map keyed by field name.
        QCOMPARE(f.state().deviceList()[1].toMap().value("name"), QStringLiteral("B"));

        f.controller->stopDiscovery();
        QVERIFY(!f.state().discovering);
        QCOMPARE(f.service->discoveryStops, 1);
        // Late events of the stopped search change nothing; the list found stays.
        const GoogleCastState stopped = f.state();
        // Announcements, failures and the end of the stopped search are all ignored.
        f.service->announce({device("C")});
        f.service->fail(kFailure);
        f.service->finish();
        QCOMPARE(f.state(), stopped);

        f.controller->startDiscovery();
        // A new search starts with an empty list, and its end turns discovering off.
        QVERIFY(f.state().devices.isEmpty());
        f.service->finish();
        QVERIFY(!f.state().discovering);
    }

    void theLastDeviceIsReadFromTheSettings_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("name");

        // Each variant breaks one rule of the stored format; only the one without metadata still
        // reads as Salon.
        QJsonObject noMetadata = storedSalon();
        noMetadata.remove("metadata");
        QJsonObject badPort = storedSalon();
        badPort["port"] = "8009";
        QJsonObject badAddress = storedSalon();
        badAddress["address"] = "salon.local";
        QJsonObject badMetadata = storedSalon();
        badMetadata["metadata"] = QJsonObject{{"md", 3}};
        QJsonObject noName = storedSalon();
        noName.remove("name");

        QTest::newRow("as stored") << storedJson(storedSalon()) << "Salon";
        QTest::newRow("without metadata") << storedJson(noMetadata) << "Salon";
        // An expected name that is empty means the stored text is rejected and there is nothing to
        // reconnect to.
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("not JSON") << "{\"name\":"
                                  << "";
        QTest::newRow("not an object") << "[\"Salon\"]"
                                       << "";
        QTest::newRow("port as text") << storedJson(badPort) << "";
        // The address must be a literal IP; a host name is refused.
        QTest::newRow("host name for an address") << storedJson(badAddress) << "";
        QTest::newRow("metadata not text") << storedJson(badMetadata) << "";
        QTest::newRow("no name") << storedJson(noName) << "";
    }
    void theLastDeviceIsReadFromTheSettings()
    {
        QFETCH(QString, stored);
        QFETCH(QString, name);

        Fixture f(stored);
        QCOMPARE(f.state().lastDeviceNameText(), name);
        // The call answers whether it connected; with no readable device it contacts no service at
        // all.
        const bool reconnected = await(f.controller->reconnectLastDevice());
        QCOMPARE(reconnected, !name.isEmpty());
        QCOMPARE(f.state().connected, !name.isEmpty());
        if (reconnected) {
            QCOMPARE(f.service->connects.size(), 1);
            const CastDevice &asked = f.service->connects[0];
            QCOMPARE(asked.id, QStringLiteral("id-Salon"));
            QCOMPARE(asked.address, QHostAddress(QStringLiteral("192.168.1.20")));
            // The device used to reconnect is rebuilt from the stored id, address and port.
            QCOMPARE(asked.port, 8009);
        } else {
            QVERIFY(f.service->connects.isEmpty());
        }
    }

    void reconnectingToAnUnreachableDeviceAnswersFalse()
    {
        Fixture f(storedJson(storedSalon()));
        f.service->connectFailure = kFailure;
        QVERIFY(!await(f.controller->reconnectLastDevice()));
        // A failed reconnect reports false and names the stored device in the error.
        QCOMPARE(f.state().errorText(), QStringLiteral("Connexion impossible à Salon: boom"));
    }

    void theStoredDeviceRoundTrips()
    {
        CastDevice ipv6 = device();
        // An IPv6 address and a non-default port must survive being written and read back.
        ipv6.address = QHostAddress(QStringLiteral("fe80::1"));
        ipv6.port = 8443;
        const std::optional<CastDevice> read = readStoredCastDevice(storedCastDeviceJson(ipv6));
        QVERIFY(read);
        QCOMPARE(read->address, ipv6.address);
        QCOMPARE(read->port, 8443);
        QCOMPARE(read->metadata, ipv6.metadata);
    }

    void aSecondConnectWhileConnectingIsIgnored()
    {
        Fixture f;
        auto first = f.controller->connect(device());
        // Both are started before either is awaited. The second comes while the first is still
        // connecting and opens nothing.
        auto second = f.controller->connect(device("Cuisine"));
        await(std::move(first));
        await(std::move(second));
        QCOMPARE(f.service->connects.size(), 1);
    }
};

CALYRA_TEST_GUILESS_MAIN(GoogleCastControllerTest)
#include "tst_google_cast_controller.moc"
