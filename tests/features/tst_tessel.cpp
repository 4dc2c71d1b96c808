#include "core/api/http_failure.h"
#include "core/models/json_type_error.h"
#include "core/utils/clock.h"
#include "features/tessel/cast_state.h"
#include "features/tessel/data/cast_repository.h"
#include "features/tessel/tessel_state_document.h"
#include "support/api_harness.h"
#include "support/await.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

using namespace calyra;
using namespace calyra::test;

namespace {

const QString kSessions = QStringLiteral("/api/calyra/apps/v2/tessel/sessions/");
const QString kOlderSessions = QStringLiteral("/api/calyra/apps/v2/sync/sessions/");

JsonValue json(const char *text)
{
    return JsonValue::parse(QByteArray(text).replace('\'', '"'));
}

MediaItem mediaItem(const QString &id)
{
    MediaItem item;
    item.id = id;
    return item;
}

FakeResponse answer(int status)
{
    return status == 200 ? FakeResponse::envelope(QJsonObject{{QStringLiteral("code"), QStringLiteral("AB12")}})
                         : FakeResponse::status(status);
}

} // namespace

class TesselTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { Clock::reset(); }

    void copyWithKeepsWhatIsLeftOut()
    {
        const CastState start = CastState().copyWith({.sessionId = "s", .role = "guest", .error = "old", .stateVersion = 3});
        QVERIFY(start.isActive());
        QVERIFY(!CastState().copyWith({.sessionId = ""}).isActive());

        const CastState next = start.copyWith({.sessionCode = "C", .error = "new", .clearError = true});
        QCOMPARE(next.sessionId, QStringLiteral("s"));
        QCOMPARE(next.role, QStringLiteral("guest"));
        QCOMPARE(next.sessionCode, QStringLiteral("C"));
        QCOMPARE(next.stateVersion, 3);
        QCOMPARE(next.error, std::nullopt);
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
        const QString suffix = method == "GET" ? QString() : QStringLiteral("/state");
        h.server.on(method, kSessions + "s/1 x" + suffix, answer(current));
        h.server.on(method, kOlderSessions + "s/1 x" + suffix, answer(older));

        int status = 0;
        try {
            if (method == "GET")
                QVERIFY(await(repository.getSession(QStringLiteral("s/1 x"))).has_value());
            else
                await(repository.updateSession(QStringLiteral("s/1 x"), QStringLiteral("d"), "{}", 1));
        } catch (const HttpFailure &error) {
            status = error.statusCode().value_or(-1);
        }
        QCOMPARE(status, failure);

        const QList<RecordedRequest> log = h.server.requests();
        QCOMPARE(log.size(), sent);
        QCOMPARE(log[0].rawPath, "/api/calyra/apps/v2/tessel/sessions/s%2F1%20x" + suffix);
        if (sent == 2) {
            QCOMPARE(log[1].method, method);
            QCOMPARE(log[1].rawPath, "/api/calyra/apps/v2/sync/sessions/s%2F1%20x" + suffix);
            QCOMPARE(log[1].body, log[0].body);
        }
    }

    void getSessionKeepsObjectsOnly_data()
    {
        QTest::addColumn<QJsonValue>("data");
        QTest::addColumn<bool>("kept");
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
        await(repository.updateSession(QStringLiteral("s1"), QStringLiteral("device-7"), R"({"queue":[]})", 12));
        const QDateTime after = QDateTime::fromMSecsSinceEpoch(Clock::nowMs(), Qt::UTC);

        const RecordedRequest request = h.server.lastRequest();
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        static const QRegularExpression shape(
            QStringLiteral(R"re(^\{"device_id":"device-7","state_version":12,)re"
                           R"re("updated_at":"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)","state":\{"queue":\[\]\}\}$)re"));
        const auto match = shape.match(QString::fromUtf8(request.body));
        QVERIFY2(match.hasMatch(), request.body.constData());
        const QDateTime sentAt = QDateTime::fromString(match.captured(1), Qt::ISODateWithMs);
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

        QTest::newRow("host playing")
            << "t2" << qint64(12999) << true << RepeatMode::Group << ShuffleMode::All
            << std::optional<QString>("host") << QStringList{"t1", "t2"}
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
        QTest::newRow("self mode") << QByteArray("{'participants':[{'is_self':false,'mode':'a'},{'is_self':true,'mode':'host'}],'role':'guest'}")
                                   << Text("host") << none;
        QTest::newRow("self role without mode") << QByteArray("{'participants':[{'is_self':true,'role':'listener'}]}")
                                                << Text("listener") << none;
        QTest::newRow("self null mode uses role") << QByteArray("{'participants':[{'is_self':true,'mode':null,'role':'r'}]}")
                                                  << Text("r") << none;
        QTest::newRow("empty mode falls to top") << QByteArray("{'participants':[{'is_self':true,'mode':'','role':'r'}],'role':'top'}")
                                                 << Text("top") << none;
        QTest::newRow("only the first self entry") << QByteArray("{'participants':[{'is_self':true,'mode':5},{'is_self':true,'mode':'second'}]}")
                                                   << none << none;
        QTest::newRow("is_self must be true") << QByteArray("{'participants':[{'is_self':'true','mode':'host'},7],'role':'guest'}")
                                              << Text("guest") << none;
        QTest::newRow("participants not a list") << QByteArray("{'participants':{'is_self':true,'mode':'host'},'role':''}")
                                                 << none << none;
        QTest::newRow("top code wins") << QByteArray("{'code':'TOP','session':{'code':'IN'}}") << none << Text("TOP");
        QTest::newRow("code inside session") << QByteArray("{'session':{'code':'IN'}}") << none << Text("IN");
        QTest::newRow("null code looks inside") << QByteArray("{'code':null,'session':{'code':'IN'}}") << none << Text("IN");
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

    void sessionThatIsNotAnObjectFailsTheCode()
    {
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, (void)tessel::readSessionCode(json("{'session':'x'}")));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, (void)tessel::readSessionCode(json("{'session':[1]}")));
    }

    void readsRemotePlayback_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QStringList>("queue");
        QTest::addColumn<QString>("signature");
        QTest::addColumn<std::optional<double>>("position");

        QTest::newRow("empty") << QByteArray("{}") << QStringList{} << "~~null~null~null" << std::optional<double>();
        QTest::newRow("top level")
            << QByteArray("{'queue':['a',' ','b ',3,''],'playback':{'track_id':'b ','is_playing':true,"
                          "'position_seconds':12.7,'repeat':'group','shuffle':false}}")
            << QStringList{"a", "b "} << "a|b ~b ~true~group~false" << std::optional<double>(12.7);
        QTest::newRow("inside state")
            << QByteArray("{'state':{'queue':['x'],'playback':{'track_id':'x','is_playing':false}}}")
            << QStringList{"x"} << "x~x~false~null~null" << std::optional<double>();
        QTest::newRow("top playback not an object")
            << QByteArray("{'playback':5,'state':{'playback':{'track_id':7,'position_seconds':'3','repeat':1}}}")
            << QStringList{} << "~~null~1~null" << std::optional<double>();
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

    void stateThatIsNotAnObjectFailsTheRead()
    {
        QVERIFY_THROWS_EXCEPTION(JsonTypeError,
                                 (void)tessel::readRemotePlayback(json("{'state':'x','playback':{'is_playing':true}}")));
    }
};

QTEST_GUILESS_MAIN(TesselTest)
#include "tst_tessel.moc"
