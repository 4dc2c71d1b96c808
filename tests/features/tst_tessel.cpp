/*
 * Tests the Tessel cast session from the wire upward: the repository's path encoding and its
 * fallback to an older endpoint family, the parsing of session documents into a role, a code and
 * remote playback, and the state document built from local playback. The CastController tests run
 * a Device fixture that wires a harness, repositories, an audio handler over a fake backend and a
 * RecordingPlayer. Each test scripts the session document and the push answers, constructs the
 * controller, and then checks which player calls it made, which pushes reached the server and what
 * CastState it holds. Some tests scale the clock to shorten the waits, and cleanup restores it.
 */
#include "core/api/http_failure.h"
#include "core/models/json_type_error.h"
#include "core/utils/clock.h"
#include "features/catalog/data/catalog_repository.h"
#include "features/player/player.h"
#include "features/tessel/cast_controller.h"
#include "features/tessel/cast_state.h"
#include "features/tessel/data/cast_repository.h"
#include "features/tessel/tessel_playback_sync.h"
#include "features/tessel/tessel_state_document.h"
#include "support/api_harness.h"
#include "support/await.h"
#include "support/fake_audio_backend.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

using namespace calyra;
using namespace calyra::test;

namespace {

// The current family of session endpoints, the older family used as a fallback, and the track
// lookup used to build queues.
const QString kSessions = QStringLiteral("/api/calyra/apps/v2/tessel/sessions/");
const QString kOlderSessions = QStringLiteral("/api/calyra/apps/v2/sync/sessions/");
const QString kTracks = QStringLiteral("/api/calyra/apps/v2/catalog/tracks/");

JsonValue json(const char *text)
{
    // Single quotes are swapped for double quotes before parsing, so the text cannot contain a
    // literal quote.
    return JsonValue::parse(QByteArray(text).replace('\'', '"'));
}

MediaItem mediaItem(const QString &id)
{
    // Only the id is set; every other field keeps its default, which is all the state document
    // reads.
    MediaItem item;
    item.id = id;
    return item;
}

FakeResponse answer(int status)
{
    // A 200 gives an envelope holding a session code; any other status gives a bare status answer.
    return status == 200 ? FakeResponse::envelope(QJsonObject{{QStringLiteral("code"), QStringLiteral("AB12")}})
                         : FakeResponse::status(status);
}

// Records what the session sync asks of the player instead of playing.
class RecordingPlayer : public Player
{
public:
    using Player::Player;

    // One text line per request, in call order, such as "playFromQueue t1,t3 @1" or "seek 42000";
    // the tests compare the whole list.
    QStringList calls;
    // A queue whose stream is missing on the server.
    bool queueNotFound = false;

    QCoro::Task<> playTrack(Track track) override
    {
        calls << "playTrack " + track.id();
        co_return;
    }
    QCoro::Task<> playFromQueue(QList<Track> tracks, int startIndex) override
    {
        QStringList ids;
        for (const Track &track : tracks)
            ids << track.id();
        calls << QStringLiteral("playFromQueue %1 @%2").arg(ids.join(QLatin1Char(',')), QString::number(startIndex));
        // The call is recorded before the throw, and the 404 from the stream shows that a
        // not-found during playback does not end the session.
        if (queueNotFound) {
            HttpResponse response;
            response.statusCode = 404;
            throw HttpFailure(HttpRequest(), HttpFailure::Kind::BadResponse, QStringLiteral("stream"), response);
        }
        co_return;
    }
    QCoro::Task<> play() override
    {
        calls << "play";
        co_return;
    }
    QCoro::Task<> pause() override
    {
        calls << "pause";
        co_return;
    }
    QCoro::Task<> seek(std::chrono::milliseconds position) override
    {
        calls << "seek " + QString::number(position.count());
        co_return;
    }
    QCoro::Task<> setShuffle(bool enabled) override
    {
        calls << QStringLiteral("shuffle %1").arg(enabled ? "on" : "off");
        co_return;
    }
    QCoro::Task<> setRepeat(RepeatMode mode) override
    {
        calls << "repeat " + tessel::repeatModeText(mode);
        co_return;
    }
};

// A device in session "s1" (or with `stored` as its stored id) against a server that answers
// the session with `document` and knows the tracks t1, t2 and t3.
struct Device
{
    // A stored id of nullopt or empty means no session. The routes are registered for s1 whatever
    // is stored, and only t1, t2 and t3 are answered as tracks, so other ids fail the lookup.
    explicit Device(std::optional<QString> stored = QStringLiteral("s1"), const QByteArray &document = "{}")
    {
        await(h.repo().setTesselSessionId(stored));
        answerSession(document);
        h.server.on("PATCH", kSessions + "s1/state", FakeResponse::envelope(QJsonObject{}));
        for (const char *id : {"t1", "t2", "t3"})
            h.server.on("GET", kTracks + id,
                        FakeResponse::envelope(QJsonObject{{"id", id}, {"title", QString(id).toUpper()}}));
    }

    void answerSession(const QByteArray &document)
    {
        // The document is inserted as raw text, so non-object data reaches the controller
        // unchanged; calling this again mid-test replaces the answer.
        h.server.on("GET", kSessions + "s1",
                    FakeResponse::rawJson(R"({"ok":true,"data":)" + QByteArray(document).replace('\'', '"') + "}"));
    }

    CastController &start()
    {
        // Constructing the controller is all that sets it going: the tests call nothing else
        // before waiting on its first poll or push.
        controller = std::make_unique<CastController>(
            h.repo(), repository, [this](QString id) { return catalog.getTrack(id); }, player, handler);
        return *controller;
    }

    // The first poll has been applied (and the push that follows it has been decided).
    CastController &started()
    {
        start();
        // QTRY_VERIFY returns from the function it sits in, so it is wrapped in a void lambda; a
        // bare use would not compile inside a function returning a reference.
        [&] { QTRY_VERIFY(controller->state().lastSession.has_value()); }();
        return *controller;
    }

    // Only the s1 paths are counted, so requests to the older family do not appear here.
    [[nodiscard]] QList<RecordedRequest> pushes() const { return h.server.requests("PATCH", kSessions + "s1/state"); }
    [[nodiscard]] int polls() const { return h.server.count("GET", kSessions + "s1"); }

    // Members are built in declaration order, so h exists before the repositories use its clients,
    // and the controller, declared last, is destroyed first, while the player and handler it
    // refers to still exist.
    ApiHarness h;
    CastRepository repository{*h.clients};
    CatalogRepository catalog{*h.clients};
    // The handler owns the fake backend, and the player records calls instead of driving the
    // handler.
    CalyraAudioHandler handler{std::make_unique<FakeAudioBackend>()};
    RecordingPlayer player{handler, h.repo()};
    std::unique_ptr<CastController> controller;
};

QJsonObject pushedState(const RecordedRequest &push)
{
    // The pushed body nests the built state document under "state".
    return push.jsonBody().toObject().value("state").toObject();
}

// Lets logical time pass; only for showing that nothing more happens.
void idle(std::chrono::milliseconds logical)
{
    // Logical time passes faster than real time when the clock is scaled: at 0.05, five logical
    // seconds take a quarter of a second.
    await(Clock::sleep(logical));
}

// The device's own participant is in host mode, so the controller pushes and never applies the
// playback section, as the "participant hosting" row expects.
const char *const kHostDocument = "{'code':'AB12','participants':[{'is_self':true,'mode':'host'}],"
                                  "'queue':['t1','t2'],'playback':{'track_id':'t2','is_playing':true,"
                                  "'position_seconds':30,'repeat':'all','shuffle':true}}";

} // namespace

class TesselTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { Clock::reset(); }

    void copyWithKeepsWhatIsLeftOut()
    {
        // Fields left out of the argument keep their values, and a non-empty session id makes the
        // state active.
        const CastState start = CastState().copyWith(
            {.sessionId = "s", .role = "guest", .error = "old", .stateVersion = 3});
        QVERIFY(start.isActive());
        QVERIFY(!CastState().copyWith({.sessionId = ""}).isActive());

        // clearError wins over the error given in the same call, so the result has no error.
        const CastState next = start.copyWith({.sessionCode = "C", .error = "new", .clearError = true});
        QCOMPARE(next.sessionId, QStringLiteral("s"));
        QCOMPARE(next.role, QStringLiteral("guest"));
        QCOMPARE(next.sessionCode, QStringLiteral("C"));
        QCOMPARE(next.stateVersion, 3);
        QCOMPARE(next.error, std::nullopt);
        // An empty argument must reproduce the original exactly.
        QCOMPARE(start.copyWith({}), start);
    }

    // The older "/sync/" family is tried once, only after 404 or 405 from the current one.
    void compatibilityRetry_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("older");
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("failure"); // 0: success

        QTest::newRow("get answered") << QByteArray("GET") << 200 << 200 << 1 << 0;
        QTest::newRow("get 404 falls back") << QByteArray("GET") << 404 << 200 << 2 << 0;
        QTest::newRow("get 405 falls back") << QByteArray("GET") << 405 << 200 << 2 << 0;
        QTest::newRow("get 500 not retried") << QByteArray("GET") << 500 << 200 << 1 << 500;
        QTest::newRow("get second failure passed on") << QByteArray("GET") << 404 << 404 << 2 << 404;
        QTest::newRow("patch answered") << QByteArray("PATCH") << 200 << 200 << 1 << 0;
        QTest::newRow("patch 404 falls back") << QByteArray("PATCH") << 404 << 200 << 2 << 0;
        QTest::newRow("patch 405 falls back") << QByteArray("PATCH") << 405 << 200 << 2 << 0;
        QTest::newRow("patch 400 not retried") << QByteArray("PATCH") << 400 << 200 << 1 << 400;
        QTest::newRow("patch second failure passed on") << QByteArray("PATCH") << 405 << 500 << 2 << 500;
    }
    void compatibilityRetry()
    {
        QFETCH(QByteArray, method);
        QFETCH(int, current);
        QFETCH(int, older);
        QFETCH(int, sent);
        QFETCH(int, failure);

        ApiHarness h;
        CastRepository repository(*h.clients);
        // GET reads the session path itself; PATCH writes its /state sub-path.
        const QString suffix = method == "GET" ? QString() : QStringLiteral("/state");
        // The id holds a slash and a space, so the recorded raw path shows it being
        // percent-encoded as one segment: "s/1 x" becomes s%2F1%20x.
        h.server.on(method, kSessions + "s/1 x" + suffix, answer(current));
        h.server.on(method, kOlderSessions + "s/1 x" + suffix, answer(older));

        int status = 0;
        try {
            if (method == "GET")
                QVERIFY(await(repository.getSession(QStringLiteral("s/1 x"))).has_value());
            else
                await(repository.updateSession(QStringLiteral("s/1 x"), QStringLiteral("d"), "{}", 1));
        } catch (const HttpFailure &error) {
            // A failure without a status code is recorded as -1, which no row expects.
            status = error.statusCode().value_or(-1);
        }
        QCOMPARE(status, failure);

        const QList<RecordedRequest> log = h.server.requests();
        QCOMPARE(log.size(), sent);
        QCOMPARE(log[0].rawPath, "/api/calyra/apps/v2/tessel/sessions/s%2F1%20x" + suffix);
        if (sent == 2) {
            QCOMPARE(log[1].method, method);
            QCOMPARE(log[1].rawPath, "/api/calyra/apps/v2/sync/sessions/s%2F1%20x" + suffix);
            // The fallback PATCH repeats the first request's body byte for byte.
            QCOMPARE(log[1].body, log[0].body);
        }
    }

    void getSessionKeepsObjectsOnly_data()
    {
        QTest::addColumn<QJsonValue>("data");
        QTest::addColumn<bool>("kept");
        // Only object data is kept; an empty object counts, while arrays, text and null give no
        // session.
        QTest::newRow("object") << QJsonValue(QJsonObject{{"code", "X"}}) << true;
        QTest::newRow("empty object") << QJsonValue(QJsonObject{}) << true;
        QTest::newRow("array") << QJsonValue(QJsonArray{1}) << false;
        QTest::newRow("text") << QJsonValue("session") << false;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false;
    }
    void getSessionKeepsObjectsOnly()
    {
        QFETCH(QJsonValue, data);
        QFETCH(bool, kept);
        ApiHarness h;
        CastRepository repository(*h.clients);
        h.server.on("GET", kSessions + "s1", FakeResponse::envelope(data));
        const std::optional<JsonValue> session = await(repository.getSession(QStringLiteral("s1")));
        QCOMPARE(session.has_value(), kept);
        if (kept)
            QCOMPARE(session->toQJson(), data);
    }

    void updateBodyKeepsItsKeyOrder()
    {
        ApiHarness h;
        CastRepository repository(*h.clients);
        h.server.on("PATCH", kSessions + "s1/state", FakeResponse::envelope(QJsonObject{}));

        const QDateTime before = QDateTime::fromMSecsSinceEpoch(Clock::nowMs(), Qt::UTC);
        // The state is passed as raw text and must appear in the body unchanged.
        await(repository.updateSession(QStringLiteral("s1"), QStringLiteral("device-7"), R"({"queue":[]})", 12));
        const QDateTime after = QDateTime::fromMSecsSinceEpoch(Clock::nowMs(), Qt::UTC);

        const RecordedRequest request = h.server.lastRequest();
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        // The keys must come in the order device_id, state_version, updated_at, state, with
        // updated_at as UTC ISO time with milliseconds.
        static const QRegularExpression shape(QStringLiteral(
            R"re(^\{"device_id":"device-7","state_version":12,)re"
            R"re("updated_at":"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)","state":\{"queue":\[\]\}\}$)re"));
        const auto match = shape.match(QString::fromUtf8(request.body));
        QVERIFY2(match.hasMatch(), request.body.constData());
        const QDateTime sentAt = QDateTime::fromString(match.captured(1), Qt::ISODateWithMs);
        // The timestamp must lie between clock readings taken before and after the call.
        QVERIFY(sentAt >= before && sentAt <= after);
    }

    void stateDocument_data()
    {
        QTest::addColumn<QString>("current"); // empty: no media item
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<RepeatMode>("repeat");
        QTest::addColumn<ShuffleMode>("shuffle");
        QTest::addColumn<std::optional<QString>>("role");
        QTest::addColumn<QStringList>("queue");
        QTest::addColumn<QByteArray>("expected");

        // The position is cut to whole seconds (12999 ms gives 12, 999 gives 0), host is true only
        // for the role "host", shuffle is true for both All and Group, and no item gives a null
        // track_id.
        QTest::newRow("host playing")
            << "t2" << qint64(12999) << true << RepeatMode::Group << ShuffleMode::All << std::optional<QString>("host")
            << QStringList{"t1", "t2"}
            << QByteArray(R"({"session":{"host":true},"playback":{"track_id":"t2","position_seconds":12,)"
                          R"("is_playing":true,"repeat":"group","shuffle":true},"queue":["t1","t2"],)"
                          R"("last_command":"playback_state"})");
        QTest::newRow("nothing loaded, no role")
            << "" << qint64(0) << false << RepeatMode::None << ShuffleMode::None << std::optional<QString>()
            << QStringList{}
            << QByteArray(R"({"session":{"host":false},"playback":{"track_id":null,"position_seconds":0,)"
                          R"("is_playing":false,"repeat":"none","shuffle":false},"queue":[],)"
                          R"("last_command":"playback_state"})");
        QTest::newRow("guest repeating one")
            << "a\"b" << qint64(999) << false << RepeatMode::One << ShuffleMode::Group
            << std::optional<QString>("guest") << QStringList{"a\"b"}
            << QByteArray("{\"session\":{\"host\":false},\"playback\":{\"track_id\":\"a\\\"b\",\"position_seconds\":0,"
                          "\"is_playing\":false,\"repeat\":\"one\",\"shuffle\":true},\"queue\":[\"a\\\"b\"],"
                          "\"last_command\":\"playback_state\"}");
        QTest::newRow("repeat all")
            << "t1" << qint64(61000) << true << RepeatMode::All << ShuffleMode::None
            << std::optional<QString>("listener") << QStringList{"t1"}
            << QByteArray(R"({"session":{"host":false},"playback":{"track_id":"t1","position_seconds":61,)"
                          R"("is_playing":true,"repeat":"all","shuffle":false},"queue":["t1"],)"
                          R"("last_command":"playback_state"})");
    }
    void stateDocument()
    {
        QFETCH(QString, current);
        QFETCH(qint64, positionMs);
        QFETCH(bool, playing);
        QFETCH(RepeatMode, repeat);
        QFETCH(ShuffleMode, shuffle);
        QFETCH(std::optional<QString>, role);
        QFETCH(QStringList, queue);
        QFETCH(QByteArray, expected);

        PlaybackState state;
        state.updatePosition = std::chrono::milliseconds(positionMs);
        state.playing = playing;
        state.repeatMode = repeat;
        state.shuffleMode = shuffle;
        QList<MediaItem> items;
        for (const QString &id : queue)
            items << mediaItem(id);
        const std::optional<MediaItem> item = current.isEmpty() ? std::nullopt : std::optional(mediaItem(current));

        // The result is compared as bytes, so key order and number formatting must match exactly.
        QCOMPARE(tessel::buildTesselState(item, state, items, role), expected);
    }

    void readsRoleAndCode_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<std::optional<QString>>("role");
        QTest::addColumn<std::optional<QString>>("code");
        using Text = std::optional<QString>;
        const Text none;

        QTest::newRow("empty") << QByteArray("{}") << none << none;
        // Only the first participant whose is_self is boolean true counts. Its non-empty text mode
        // wins; a null or absent mode falls back to its role; an empty mode skips to the top-level
        // role. A participants value that is not a list is ignored, and an empty top-level role
        // gives none.
        QTest::newRow("self mode") << QByteArray(
            "{'participants':[{'is_self':false,'mode':'a'},{'is_self':true,'mode':'host'}],'role':'guest'}")
                                   << Text("host") << none;
        QTest::newRow("self role without mode")
            << QByteArray("{'participants':[{'is_self':true,'role':'listener'}]}") << Text("listener") << none;
        QTest::newRow("self null mode uses role")
            << QByteArray("{'participants':[{'is_self':true,'mode':null,'role':'r'}]}") << Text("r") << none;
        QTest::newRow("empty mode falls to top")
            << QByteArray("{'participants':[{'is_self':true,'mode':'','role':'r'}],'role':'top'}") << Text("top")
            << none;
        QTest::newRow("only the first self entry")
            << QByteArray("{'participants':[{'is_self':true,'mode':5},{'is_self':true,'mode':'second'}]}") << none
            << none;
        QTest::newRow("is_self must be true")
            << QByteArray("{'participants':[{'is_self':'true','mode':'host'},7],'role':'guest'}") << Text("guest")
            << none;
        QTest::newRow("participants not a list")
            << QByteArray("{'participants':{'is_self':true,'mode':'host'},'role':''}") << none << none;
        // A non-empty text code at the top wins; a null one falls back to session.code; an empty
        // or non-text top code gives none without looking inside, and a present top code means a
        // malformed session is never read.
        QTest::newRow("top code wins") << QByteArray("{'code':'TOP','session':{'code':'IN'}}") << none << Text("TOP");
        QTest::newRow("code inside session") << QByteArray("{'session':{'code':'IN'}}") << none << Text("IN");
        QTest::newRow("null code looks inside")
            << QByteArray("{'code':null,'session':{'code':'IN'}}") << none << Text("IN");
        QTest::newRow("empty top code") << QByteArray("{'code':'','session':{'code':'IN'}}") << none << none;
        QTest::newRow("code not text") << QByteArray("{'code':42}") << none << none;
        QTest::newRow("top code hides a bad session") << QByteArray("{'code':'C','session':'x'}") << none << Text("C");
    }
    void readsRoleAndCode()
    {
        QFETCH(QByteArray, document);
        QFETCH(std::optional<QString>, role);
        QFETCH(std::optional<QString>, code);
        const JsonValue session = json(document.constData());
        QCOMPARE(tessel::readMyRole(session), role);
        QCOMPARE(tessel::readSessionCode(session), code);
    }

    void readsRemotePlayback_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QStringList>("queue");
        QTest::addColumn<QString>("signature");
        QTest::addColumn<std::optional<double>>("position");

        QTest::newRow("empty") << QByteArray("{}") << QStringList{} << "~~null~null~null" << std::optional<double>();
        // The queue keeps text entries only, dropping empty or blank ones but keeping "b " with
        // its space; the signature joins queue (with |), track, playing, repeat and shuffle with
        // ~, writing "null" for missing values.
        QTest::newRow("top level") << QByteArray(
            "{'queue':['a',' ','b ',3,''],'playback':{'track_id':'b ','is_playing':true,"
            "'position_seconds':12.7,'repeat':'group','shuffle':false}}")
                                   << QStringList{"a", "b "} << "a|b ~b ~true~group~false"
                                   << std::optional<double>(12.7);
        QTest::newRow("inside state") << QByteArray(
            "{'state':{'queue':['x'],'playback':{'track_id':'x','is_playing':false}}}")
                                      << QStringList{"x"} << "x~x~false~null~null" << std::optional<double>();
        // Playback that is not an object at the top is read from state instead; a numeric repeat
        // shows as 1 in the signature, while a numeric track id and a text position are dropped.
        QTest::newRow("top playback not an object")
            << QByteArray("{'playback':5,'state':{'playback':{'track_id':7,'position_seconds':'3','repeat':1}}}")
            << QStringList{} << "~~null~1~null" << std::optional<double>();
        // A top-level queue that is not a list hides the inner one instead of falling back to it.
        QTest::newRow("top queue not a list hides the inner one")
            << QByteArray("{'queue':'a','state':{'queue':['b']}}") << QStringList{} << "~~null~null~null"
            << std::optional<double>();
    }
    void readsRemotePlayback()
    {
        QFETCH(QByteArray, document);
        QFETCH(QStringList, queue);
        QFETCH(QString, signature);
        QFETCH(std::optional<double>, position);
        const tessel::RemotePlayback remote = tessel::readRemotePlayback(json(document.constData()));
        QCOMPARE(remote.queueIds, queue);
        QCOMPARE(remote.signature, signature);
        QCOMPARE(remote.positionSeconds, position);
    }

    // Reported as failures, never read past.
    void nonObjectSessionOrStateFailsTheRead()
    {
        // A session or state that is present but not an object throws JsonTypeError.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, (void)tessel::readSessionCode(json("{'session':'x'}")));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, (void)tessel::readSessionCode(json("{'session':[1]}")));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError,
                                 (void)tessel::readRemotePlayback(
                                     json("{'state':'x','playback':{'is_playing':true}}")));
    }

    void storedEmptyIdIsNoSession_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::newRow("absent") << std::optional<QString>();
        QTest::newRow("empty") << std::optional<QString>(QString());
    }
    void storedEmptyIdIsNoSession()
    {
        QFETCH(std::optional<QString>, stored);
        // At a scale of 0.05, the five logical seconds below take a quarter of a second of real
        // time.
        Clock::setScale(0.05);
        Device d(stored);
        CastController &c = d.start();
        await(c.syncPlaybackState());
        idle(std::chrono::seconds(5));
        QVERIFY(!c.state().isActive());
        // An absent id and an empty one behave alike: the state stays inactive and no request is
        // sent.
        QVERIFY(d.h.server.requests().isEmpty());
    }

    void followsTheSession_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QStringList>("calls");

        // The queue keeps the known tracks and starts at the current one's index in that filtered
        // list. The position is cut to whole seconds (42.9 gives 42000 ms). Group repeat reaches
        // the player as "all". The calls come in order: load, seek, repeat, shuffle, then play or
        // pause.
        QTest::newRow("queue from its current track")
            << QByteArray("{'queue':['t1','t2','t3'],'playback':{'track_id':'t2','is_playing':true,"
                          "'position_seconds':42.9,'repeat':'group','shuffle':true}}")
            << QStringList{"playFromQueue t1,t2,t3 @1", "seek 42000", "repeat all", "shuffle on", "play"};
        QTest::newRow("unknown tracks left out of the queue")
            << QByteArray("{'state':{'queue':['t1','zz','t3'],'playback':{'track_id':'t3','is_playing':false}}}")
            << QStringList{"playFromQueue t1,t3 @1", "pause"};
        // A current track outside the queue loads nothing, but the seek, modes and play still
        // apply.
        QTest::newRow("current track not in the queue loads nothing")
            << QByteArray("{'queue':['t1','t2'],'playback':{'track_id':'zz','is_playing':true,"
                          "'position_seconds':7,'repeat':'one','shuffle':false}}")
            << QStringList{"seek 7000", "repeat one", "shuffle off", "play"};
        QTest::newRow("repeat all") << QByteArray("{'playback':{'repeat':'all'}}") << QStringList{"repeat all"};
        QTest::newRow("unknown repeat is none")
            << QByteArray("{'playback':{'repeat':'bogus'}}") << QStringList{"repeat none"};
        // A track with no queue is played alone, and a negative position seeks to 0.
        QTest::newRow("single track") << QByteArray("{'playback':{'track_id':'t1','position_seconds':3}}")
                                      << QStringList{"playTrack t1", "seek 3000"};
        QTest::newRow("negative position seeks to the start")
            << QByteArray("{'playback':{'position_seconds':-3.5}}") << QStringList{"seek 0"};
        // When that single track cannot be fetched, nothing is applied at all, not even the seek.
        QTest::newRow("single track that cannot be had ends the apply")
            << QByteArray("{'playback':{'track_id':'zz','position_seconds':3,'is_playing':true}}") << QStringList{};
        QTest::newRow("values of other types are skipped") << QByteArray(
            "{'playback':{'track_id':5,'position_seconds':'3','repeat':1,'shuffle':'on','is_playing':null}}")
                                                           << QStringList{};
        // A host, whether named through its participant entry or by the top-level role, applies
        // nothing.
        QTest::newRow("participant hosting") << QByteArray(kHostDocument) << QStringList{};
        QTest::newRow("role hosting") << QByteArray("{'role':'host','playback':{'is_playing':true}}") << QStringList{};
    }
    void followsTheSession()
    {
        QFETCH(QByteArray, document);
        QFETCH(QStringList, calls);
        Device d(QStringLiteral("s1"), document);
        d.started();
        QCOMPARE(d.player.calls, calls);
    }

    void hostKeepsPushing()
    {
        Clock::setScale(0.05);
        Device d(QStringLiteral("s1"), kHostDocument);
        CastController &c = d.started();
        // The role comes from the self participant and the code from the document's top level.
        QCOMPARE(c.state().role, QStringLiteral("host"));
        QCOMPARE(c.state().sessionCode, QStringLiteral("AB12"));
        // One push follows the first poll and declares the host; polling continues afterwards and
        // the player is never called.
        QTRY_COMPARE(d.pushes().size(), 1);
        QCOMPARE(pushedState(d.pushes().first())["session"], QJsonValue(QJsonObject{{"host", true}}));
        QTRY_VERIFY(d.polls() >= 3);
        QVERIFY(d.player.calls.isEmpty());
    }

    void sameSignatureOnlyCorrectsDrift_data()
    {
        QTest::addColumn<int>("localMs");
        QTest::addColumn<QByteArray>("position");
        QTest::addColumn<bool>("corrected");
        // With the remote at 15 s, a second poll with the same signature seeks only when the local
        // position differs by more than 5000 ms; 10000 and 20000 sit exactly on the bounds and are
        // left alone.
        QTest::newRow("exactly 5 s behind") << 10000 << QByteArray("15") << false;
        QTest::newRow("more than 5 s behind") << 9999 << QByteArray("15") << true;
        QTest::newRow("exactly 5 s ahead") << 20000 << QByteArray("15") << false;
        QTest::newRow("more than 5 s ahead") << 20001 << QByteArray("15") << true;
        // The remote fraction is dropped, so 15.9 counts as 15 s and a local 10000 ms is exactly 5
        // s behind.
        QTest::newRow("fraction dropped") << 10000 << QByteArray("15.9") << false;
    }
    void sameSignatureOnlyCorrectsDrift()
    {
        QFETCH(int, localMs);
        QFETCH(QByteArray, position);
        QFETCH(bool, corrected);
        Device d(QStringLiteral("s1"), "{'playback':{'is_playing':true,'position_seconds':" + position + "}}");
        // The local position is set before the first poll, so the drift check compares against a
        // known value.
        await(d.handler.loadQueue({mediaItem("t1")}, {QStringLiteral("http://127.0.0.1:9/t1")}, std::nullopt, 0));
        await(d.handler.seek(std::chrono::milliseconds(localMs)));
        QTRY_COMPARE(d.handler.playbackState().updatePosition.count(), localMs);

        CastController &c = d.started();
        // The first poll applies the remote state, and the second poll sees the same signature,
        // which takes the drift check alone.
        QCOMPARE(d.player.calls, (QStringList{"seek 15000", "play"}));
        d.player.calls.clear();
        await(c.poll());
        QCOMPARE(d.player.calls, corrected ? QStringList{"seek 15000"} : QStringList{});
    }

    void burstIsPushedOnceAfterItsLastChange()
    {
        Device d(QStringLiteral("s1"), kHostDocument);
        CastController &c = d.start();
        // Version 1 marks the push that followed the first poll, and the burst below starts inside
        // its throttle window.
        QTRY_COMPARE(c.state().stateVersion, 1);
        // Three changes within 200 ms, all inside the throttle window of that push.
        await(c.syncPlaybackState());
        idle(std::chrono::milliseconds(100));
        await(c.syncPlaybackState());
        idle(std::chrono::milliseconds(100));
        await(c.syncPlaybackState());
        const qint64 lastChange = Clock::nowMs();

        QTRY_COMPARE(c.state().stateVersion, 2);
        const QList<RecordedRequest> pushes = d.pushes();
        QCOMPARE(pushes.size(), 2);
        // The second push must come at least 550 ms after the last change and carry version 2; a
        // quiet 1200 ms afterwards adds nothing.
        QVERIFY(pushes[1].receivedAtMs - lastChange >= 550);
        QCOMPARE(pushes[1].jsonBody()["state_version"], 2);
        idle(std::chrono::milliseconds(1200));
        QCOMPARE(d.pushes().size(), 2);
    }

    void appliedStateIsNotEchoed()
    {
        Device d(QStringLiteral("s1"), "{'playback':{'is_playing':true}}");
        CastController &c = d.started();
        QCOMPARE(d.player.calls, QStringList{"play"});
        await(c.syncPlaybackState());
        // The sync right after applying remote state sends nothing, because that state came from
        // the session.
        idle(std::chrono::milliseconds(300));
        QVERIFY(d.pushes().isEmpty());

        // Two seconds later, the same sync pushes, with version 1.
        Clock::advance(std::chrono::seconds(2));
        await(c.syncPlaybackState());
        QTRY_COMPARE(d.pushes().size(), 1);
        QCOMPARE(c.state().stateVersion, 1);
    }

    void sessionGoneEndsIt_data()
    {
        // A value of 0 leaves that endpoint answering normally; the row names give the answers
        // seen on both families.
        QTest::addColumn<int>("pollStatus"); // 0: answered
        QTest::addColumn<int>("pushStatus");
        QTest::newRow("poll 404 on both families") << 404 << 0;
        QTest::newRow("poll 405 then 404") << 405 << 0;
        QTest::newRow("push 404 on both families") << 0 << 404;
    }
    void sessionGoneEndsIt()
    {
        QFETCH(int, pollStatus);
        QFETCH(int, pushStatus);
        Clock::setScale(0.1);
        Device d(QStringLiteral("s1"), kHostDocument);
        if (pollStatus)
            d.h.server.on("GET", kSessions + "s1", FakeResponse::status(pollStatus));
        if (pushStatus)
            d.h.server.on("PATCH", kSessions + "s1/state", FakeResponse::status(pushStatus));
        d.start();

        // When the session is gone, the stored id is removed and the state returns to its default.
        QTRY_VERIFY(!d.h.repo().tesselSessionId().has_value());
        QCOMPARE(d.controller->state(), CastState());
        const qint64 goneAt = Clock::nowMs();
        // The last request before the end goes to the older family, as the fallback is tried
        // before giving up.
        QCOMPARE(d.h.server.requests().last().path.startsWith(kOlderSessions), true);
        idle(std::chrono::seconds(8));
        // Over the next eight logical seconds, no request arrives later than 2.5 s after the end.
        for (const RecordedRequest &request : d.h.server.requests())
            QVERIFY2(request.receivedAtMs < goneAt + 2500, qPrintable(request.path));
    }

    void failuresAreKeptAsErrors_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<int>("pollStatus");
        QTest::addColumn<int>("pushStatus");
        QTest::addColumn<std::optional<QString>>("error");
        const std::optional<QString> pollError = CastController::pollError();

        // A refused poll and a non-object session or state set the poll error; a host never reads
        // the state, so it sets none; a refused push sets the push error.
        QTest::newRow("poll refused") << QByteArray("{}") << 500 << 200 << pollError;
        QTest::newRow("session not an object") << QByteArray("{'session':'x'}") << 200 << 200 << pollError;
        QTest::newRow("state not an object")
            << QByteArray("{'state':'x','playback':{'is_playing':true}}") << 200 << 200 << pollError;
        QTest::newRow("host never reads the state")
            << QByteArray("{'role':'host','state':'x','code':'C'}") << 200 << 200 << std::optional<QString>();
        QTest::newRow("push refused") << QByteArray(kHostDocument) << 200 << 500
                                      << std::optional<QString>(CastController::pushError());
    }
    void failuresAreKeptAsErrors()
    {
        QFETCH(QByteArray, document);
        QFETCH(int, pollStatus);
        QFETCH(int, pushStatus);
        QFETCH(std::optional<QString>, error);
        Device d(QStringLiteral("s1"), document);
        if (pollStatus != 200)
            d.h.server.on("GET", kSessions + "s1", FakeResponse::status(pollStatus));
        if (pushStatus != 200)
            d.h.server.on("PATCH", kSessions + "s1/state", FakeResponse::status(pushStatus));
        CastController &c = d.start();
        // Without an expected error, the test waits for the first push instead, proving the run
        // went through.
        if (error)
            QTRY_COMPARE(c.state().error, error);
        else
            QTRY_COMPARE(c.state().stateVersion, 1);
        QCOMPARE(c.state().error, error);
        // A failure is kept in the state but does not end the session.
        QVERIFY(c.state().isActive());

        // A good answer on the next poll clears the stored error.
        d.answerSession(kHostDocument);
        await(c.poll());
        QCOMPARE(c.state().error, std::nullopt);
    }

    void notFoundWhileFollowingKeepsTheSession()
    {
        Device d(QStringLiteral("s1"), "{'queue':['t1'],'playback':{'track_id':'t1','is_playing':true}}");
        // The player's 404 while loading the queue is reported as a poll error, yet both the
        // session and the stored id remain.
        d.player.queueNotFound = true;
        CastController &c = d.start();
        QTRY_COMPARE(c.state().error, CastController::pollError());
        QVERIFY(c.state().isActive());
        QCOMPARE(d.h.repo().tesselSessionId(), QStringLiteral("s1"));
    }

    void playbackChangesArePushedInSession()
    {
        Device d(QStringLiteral("s1"), kHostDocument);
        CastController &c = d.start();
        QTRY_COMPARE(c.state().stateVersion, 1);

        int asked = 0;
        // The sync asks for the controller once on construction and pushes straight away, which
        // raises the version to 2.
        TesselPlaybackSync sync(d.handler, [&]() -> CastController & {
            ++asked;
            return c;
        });
        QCOMPARE(asked, 1);
        QTRY_COMPARE(c.state().stateVersion, 2);

        // A queue loaded directly into the handler must reach the server as a push whose queue
        // holds only t3.
        await(d.handler.loadQueue({mediaItem("t3")}, {QStringLiteral("http://127.0.0.1:9/t3")}, std::nullopt, 0));
        QTRY_COMPARE(pushedState(d.pushes().last())["queue"], QJsonValue(QJsonArray{"t3"}));
    }

    void playbackChangesStayLocalWithoutSession()
    {
        Device d(std::nullopt);
        CastController &c = d.start();
        int asked = 0;
        // Without a session, the controller is still asked for on every change, but no request is
        // sent within 700 ms.
        TesselPlaybackSync sync(d.handler, [&]() -> CastController & {
            ++asked;
            return c;
        });
        await(d.handler.loadQueue({mediaItem("t3")}, {QStringLiteral("http://127.0.0.1:9/t3")}, std::nullopt, 0));
        QVERIFY(asked > 1);
        idle(std::chrono::milliseconds(700));
        QVERIFY(d.h.server.requests().isEmpty());
    }
};

CALYRA_TEST_GUILESS_MAIN(TesselTest)
#include "tst_tessel.moc"
