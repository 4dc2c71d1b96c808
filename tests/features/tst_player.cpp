/*
 * End-to-end tests of the player feature, run against the harness's fake HTTP server and a fake
 * audio backend. They cover how tracks become media items, which URL and headers each stream is
 * loaded with, renewal of refused stream credentials, queue bounds, errors reaching the caller,
 * and the session-resume flow at sign-in. Fixture wires a FakeAudioBackend into a
 * CalyraAudioHandler that owns it, keeping a raw pointer for inspection, and builds a Player over
 * that handler and the harness repository. Each test registers server answers, signs in, awaits a
 * player coroutine, then inspects the backend's recorded loads, seeks and headers.
 */
#include "calyra/build_config.h"
#include "core/audio/audio_errors.h"
#include "core/audio/audio_player.h"
#include "core/audio/calyra_audio_handler.h"
#include "core/utils/clock.h"
#include "core/utils/uri_format_exception.h"
#include "features/player/data/playback_repository.h"
#include "features/player/player.h"
#include "features/player/session_resume.h"
#include "features/player/stream_credentials.h"
#include "support/api_harness.h"
#include "support/await.h"
#include "support/fake_audio_backend.h"
#include "support/test_tracks.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace calyra;
using namespace calyra::test;
using namespace std::chrono_literals;

namespace {

using OptionalText = std::optional<QString>;

// Server paths used below. The stream path is completed by a track id, e.g. kStreamPrefix + "s1".
const QString kResumePath = QStringLiteral("/api/calyra/apps/v2/playback/resume-active");
const QString kStreamPrefix = QStringLiteral("/api/calyra/apps/v2/stream/");
const QString kAuthorization = QStringLiteral("Authorization");

// Builds a test track with a fixed 180000 ms duration and an optional stream URL.
// mediaItemFromTrack later expects that duration back as 180000ms.
Track track(const QString &id, OptionalText streamUrl = std::nullopt)
{
    return makeTrack(id, [&](Track::Fields &fields) {
        fields.streamUrl = std::move(streamUrl);
        fields.durationMs = 180000;
    });
}

struct Fixture
{
    // The raw pointer is taken before ownership moves into the handler. It stays usable while the
    // handler lives. The handler must exist before the Player, which takes it by reference.
    Fixture()
    {
        auto owned = std::make_unique<FakeAudioBackend>();
        backend = owned.get();
        handler = std::make_unique<CalyraAudioHandler>(std::move(owned));
        player = std::make_unique<Player>(*handler, h.repo());
    }

    // As a completed sign-in stores and announces it.
    void signIn(const QString &token)
    {
        // Both steps are needed: the token is stored first, then beginSession announces the
        // session. The resume tests react to a newly begun session.
        await(h.repo().setAuthSession(token, 3600, QStringLiteral("refresh")));
        h.session->beginSession();
    }

    // Answers the resume endpoint with track r1 at position 42000 ms. A delay keeps the request
    // open, so a test can start its own track while the fetch is pending.
    void answerResume(bool wasPlaying, int delayMs = 0)
    {
        const QJsonObject info{{QStringLiteral("track"),
                                QJsonObject{{QStringLiteral("id"), QStringLiteral("r1")},
                                            {QStringLiteral("title"), QStringLiteral("Remembered")}}},
                               {QStringLiteral("position_ms"), 42000},
                               {QStringLiteral("was_playing"), wasPlaying}};
        h.server.on("GET", kResumePath, FakeResponse::envelope(info).withDelay(delayMs));
    }

    std::unique_ptr<SessionResume> startResume()
    {
        return std::make_unique<SessionResume>(*h.session, *handler, *player, playback);
    }

    ApiHarness h;
    // Declared after h because its initializer reads *h.clients, and members are built in
    // declaration order.
    PlaybackRepository playback{*h.clients};
    // Non-owning; the handler owns the backend through the unique_ptr moved into it.
    FakeAudioBackend *backend = nullptr;
    std::unique_ptr<CalyraAudioHandler> handler;
    std::unique_ptr<Player> player;
};

} // namespace

class TestPlayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Resets the Clock scale, which errorsReachTheCaller changes, so that later cases start
    // unscaled.
    void cleanup() { Clock::reset(); }

    void mediaItemFromTrack_data()
    {
        QTest::addColumn<OptionalText>("coverFile");
        QTest::addColumn<OptionalText>("coverUrl");
        QTest::addColumn<QString>("artUri");

        // Expected art URIs follow from the rows. A cover file is appended to this covers path,
        // even when empty, and it wins over a cover URL. A path-only cover URL resolves against
        // the server base, an absolute URL is kept, and an empty cover URL yields no art.
        const QString covers = QStringLiteral("https://music.example/api/calyra/apps/v2/covers/");
        QTest::newRow("no cover") << OptionalText() << OptionalText() << QString();
        QTest::newRow("empty cover URL") << OptionalText() << OptionalText(QString()) << QString();
        QTest::newRow("cover file wins over cover URL")
            << OptionalText(QStringLiteral("a.jpg")) << OptionalText(QStringLiteral("https://cdn.example/b.jpg"))
            << covers + QStringLiteral("a.jpg");
        QTest::newRow("empty cover file is still used")
            << OptionalText(QString()) << OptionalText(QStringLiteral("b.jpg")) << covers;
        QTest::newRow("cover URL as a path") << OptionalText() << OptionalText(QStringLiteral("/img/c.jpg"))
                                             << QStringLiteral("https://music.example/img/c.jpg");
        QTest::newRow("absolute cover URL elsewhere")
            << OptionalText() << OptionalText(QStringLiteral("https://cdn.example/c.jpg"))
            << QStringLiteral("https://cdn.example/c.jpg");
    }

    void mediaItemFromTrack()
    {
        QFETCH(OptionalText, coverFile);
        QFETCH(OptionalText, coverUrl);
        QFETCH(QString, artUri);

        Track::Fields fields = track(QStringLiteral("7")).fields();
        fields.album = QStringLiteral("Album");
        fields.coverFile = coverFile;
        fields.coverUrl = coverUrl;
        const MediaItem item = Player::mediaItemFromTrack(QStringLiteral("https://music.example"), Track(fields));

        QCOMPARE(item.id, QStringLiteral("7"));
        QCOMPARE(item.title, QStringLiteral("7"));
        QCOMPARE(item.artist, QStringLiteral("Artist"));
        QCOMPARE(item.album, OptionalText(QStringLiteral("Album")));
        QCOMPARE(item.duration, std::optional<std::chrono::milliseconds>(180000ms));
        QVERIFY(item.playable);
        // The art URI is present exactly when the row expects a non-empty string.
        QCOMPARE(item.artUri.has_value(), !artUri.isEmpty());
        if (item.artUri)
            QCOMPARE(item.artUri->toString(), artUri);
        // Extras always carry both keys. An unset optional must appear as an invalid QVariant, not
        // as an empty string.
        QCOMPARE(item.extras.keys(), (QStringList{QStringLiteral("coverFile"), QStringLiteral("coverUrl")}));
        QCOMPARE(item.extras.value(QStringLiteral("coverFile")), coverFile ? QVariant(*coverFile) : QVariant());
        QCOMPARE(item.extras.value(QStringLiteral("coverUrl")), coverUrl ? QVariant(*coverUrl) : QVariant());
    }

    void streamUrlAndHeaders_data()
    {
        QTest::addColumn<OptionalText>("token");
        QTest::addColumn<OptionalText>("streamUrl");
        QTest::addColumn<QString>("expectedUrl"); // a path means on the fake server
        QTest::addColumn<QString>("authorization");

        // Without a token, or with an empty one, no Authorization header is sent. An absolute URL
        // on another origin is used as given and never gets the token. A loopback stream URL is
        // dropped in favour of the server's stream path for the id.
        QTest::newRow("no token") << OptionalText() << OptionalText() << kStreamPrefix + QStringLiteral("s1")
                                  << QString();
        QTest::newRow("empty token") << OptionalText(QString()) << OptionalText()
                                     << kStreamPrefix + QStringLiteral("s1") << QString();
        QTest::newRow("token to the server") << OptionalText(QStringLiteral("tok")) << OptionalText()
                                             << kStreamPrefix + QStringLiteral("s1") << QStringLiteral("Bearer tok");
        QTest::newRow("token never to another origin")
            << OptionalText(QStringLiteral("tok")) << OptionalText(QStringLiteral("https://cdn.example/s1.mp3"))
            << QStringLiteral("https://cdn.example/s1.mp3") << QString();
        QTest::newRow("loopback stream plays by id from the server")
            << OptionalText(QStringLiteral("tok")) << OptionalText(QStringLiteral("http://localhost:9/files/s1.flac"))
            << kStreamPrefix + QStringLiteral("s1") << QStringLiteral("Bearer tok");
    }

    void streamUrlAndHeaders()
    {
        QFETCH(OptionalText, token);
        QFETCH(OptionalText, streamUrl);
        QFETCH(QString, expectedUrl);
        QFETCH(QString, authorization);

        Fixture f;
        if (token)
            f.signIn(*token);
        await(f.player->playTrack(track(QStringLiteral("s1"), streamUrl)));

        // Only the most recent load is checked. A path in expectedUrl is turned into a full URL on
        // the fake server first.
        const AudioSource source = f.backend->loads().last().source;
        QCOMPARE(source.url, expectedUrl.startsWith(QLatin1Char('/')) ? f.h.server.url(expectedUrl) : expectedUrl);
        QCOMPARE(source.headers.value(kAuthorization), authorization);
        // The header map holds Authorization or nothing: no other header is added.
        QCOMPARE(source.headers.size(), authorization.isEmpty() ? 0 : 1);
        QCOMPARE(f.handler->mediaItem()->id, QStringLiteral("s1"));
        QVERIFY(f.handler->player().playing());
        // playTrack plays a lone item and leaves the queue empty.
        QVERIFY(f.handler->queue().isEmpty());
    }

    // Streams and artwork are addressed on the base the API calls use, whatever form the server
    // address was stored in; the token follows, being for that same origin.
    void mediaAddressesUseTheApiBase_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("base");
        const QString defaultBase = QString::fromUtf8(build::defaultServerUrl);
        // Rows: a scheme-less address gains https and keeps its port, surrounding spaces are
        // trimmed, and an empty address falls back to the build's default server.
        QTest::newRow("no scheme") << "music.example.org"
                                   << "https://music.example.org";
        QTest::newRow("no scheme, with a port") << "music.example.org:8443"
                                                << "https://music.example.org:8443";
        QTest::newRow("surrounding spaces") << "  http://music.example.org  "
                                            << "http://music.example.org";
        QTest::newRow("empty: the default server") << "" << defaultBase;
    }
    void mediaAddressesUseTheApiBase()
    {
        QFETCH(QString, stored);
        QFETCH(QString, base);

        Fixture f;
        // The stored address is set before sign-in, then stream, artwork and queue playback are
        // all checked against the same expected base.
        await(f.h.repo().setServerUrl(stored));
        f.signIn(QStringLiteral("tok"));
        Track::Fields fields = track(QStringLiteral("s1")).fields();
        fields.coverFile = QStringLiteral("c.jpg");
        await(f.player->playTrack(Track(fields)));

        const AudioSource source = f.backend->loads().last().source;
        QCOMPARE(source.url, base + kStreamPrefix + QStringLiteral("s1"));
        QCOMPARE(source.headers.value(kAuthorization), QStringLiteral("Bearer tok"));
        QCOMPARE(f.handler->mediaItem()->artUri->toString(), base + QStringLiteral("/api/calyra/apps/v2/covers/c.jpg"));

        // playFromQueue must build the same stream address as playTrack.
        await(f.player->playFromQueue({Track(fields)}, 0));
        QCOMPARE(f.backend->loads().last().source.url, base + kStreamPrefix + QStringLiteral("s1"));
    }

    // The first track, on the server, gets the bearer token. The second track, on another origin,
    // is the backend's next source and must carry no headers, so the token does not leak across
    // streams.
    void queueHeadersArePerStream()
    {
        Fixture f;
        f.signIn(QStringLiteral("tok"));
        const QList<Track> tracks{track(QStringLiteral("a")),
                                  track(QStringLiteral("b"), QStringLiteral("https://cdn.example/b.mp3"))};
        await(f.player->playFromQueue(tracks, 0));

        QCOMPARE(f.backend->loads().last().source.headers.value(kAuthorization), QStringLiteral("Bearer tok"));
        QCOMPARE(f.backend->nextSource()->url, QStringLiteral("https://cdn.example/b.mp3"));
        QVERIFY(f.backend->nextSource()->headers.isEmpty());
    }

    // The refused source always carries "Bearer stale". A different stored token ("newer") is used
    // without a refresh. The same token triggers one refresh, giving "Bearer fresh", or nothing if
    // the refresh is refused. A stream on another origin gets nothing and causes no refresh.
    void renewsRefusedStreamCredentials_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("onServer");
        QTest::addColumn<bool>("refreshAccepted");
        QTest::addColumn<OptionalText>("expected");
        QTest::addColumn<int>("refreshes");
        QTest::newRow("token changed since the queue was built")
            << QStringLiteral("newer") << true << true << OptionalText(QStringLiteral("Bearer newer")) << 0;
        QTest::newRow("same token: refreshed first")
            << QStringLiteral("stale") << true << true << OptionalText(QStringLiteral("Bearer fresh")) << 1;
        QTest::newRow("same token: refresh refused") << QStringLiteral("stale") << true << false << OptionalText() << 1;
        QTest::newRow("stream on another origin") << QStringLiteral("stale") << false << true << OptionalText() << 0;
    }
    void renewsRefusedStreamCredentials()
    {
        QFETCH(QString, stored);
        QFETCH(bool, onServer);
        QFETCH(bool, refreshAccepted);
        QFETCH(OptionalText, expected);
        QFETCH(int, refreshes);
        Fixture f;
        f.signIn(stored);
        if (refreshAccepted)
            f.h.answerRefreshWith(QStringLiteral("fresh"), QStringLiteral("refresh-2"));
        else
            f.h.server.on("POST", QStringLiteral("/api/auth/refresh"), FakeResponse::status(401));
        const QString url = onServer ? f.h.server.url(kStreamPrefix + QStringLiteral("t1"))
                                     : QStringLiteral("http://elsewhere.test/t1.mp3");
        // X-Trace must survive renewal, so only Authorization is replaced.
        const AudioSource refused{url,
                                  {{kAuthorization, QStringLiteral("Bearer stale")},
                                   {QStringLiteral("X-Trace"), QStringLiteral("1")}}};

        const auto headers = await(renewStreamCredentials(f.h.repo(), *f.h.refreshService, refused));

        QCOMPARE(headers.has_value(), expected.has_value());
        if (headers) {
            QCOMPARE(headers->value(kAuthorization), *expected);
            QCOMPARE(headers->value(QStringLiteral("X-Trace")), QStringLiteral("1"));
        }
        // The refresh count shows whether renewal needed the server at all.
        QCOMPARE(f.h.server.count("POST", QStringLiteral("/api/auth/refresh")), refreshes);
    }

    void handsOverStreamsWithTheTokenOfNow_data()
    {
        QTest::addColumn<bool>("onServer");
        QTest::addColumn<bool>("carriesToken");
        QTest::addColumn<QString>("expected"); // empty: no Authorization
        // A server stream gets the current token in place of an older one. A server stream that
        // had no token gets none added. Another origin never gets one.
        QTest::newRow("server stream built with an older token") << true << true << "Bearer newer";
        QTest::newRow("server stream without a token") << true << false << "";
        QTest::newRow("stream on another origin") << false << false << "";
    }
    void handsOverStreamsWithTheTokenOfNow()
    {
        QFETCH(bool, onServer);
        QFETCH(bool, carriesToken);
        QFETCH(QString, expected);
        Fixture f;
        f.signIn(QStringLiteral("newer"));
        const QString url = onServer ? f.h.server.url(kStreamPrefix + QStringLiteral("t1"))
                                     : QStringLiteral("http://elsewhere.test/t1.mp3");
        AudioSource queued{url, {{QStringLiteral("X-Trace"), QStringLiteral("1")}}};
        if (carriesToken)
            queued.headers.insert(kAuthorization, QStringLiteral("Bearer older"));

        // Called without await: the headers to use now come back at once. X-Trace is kept in every
        // row.
        const QMap<QString, QString> headers = currentStreamCredentials(f.h.repo(), queued);
        QCOMPARE(headers.value(kAuthorization), expected);
        QCOMPARE(headers.value(QStringLiteral("X-Trace")), QStringLiteral("1"));
    }

    void playFromQueueBounds_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("plays");

        // A start index must lie in [0, count). For example, count 2 with start 2 or start −1
        // loads nothing and leaves no media item, while count 3 with start 2 plays q2 with all
        // three tracks queued.
        QTest::newRow("empty list") << 0 << 0 << false;
        QTest::newRow("negative index") << 2 << -1 << false;
        QTest::newRow("index equal to the length") << 2 << 2 << false;
        QTest::newRow("one-element list") << 1 << 0 << true;
        QTest::newRow("last item") << 3 << 2 << true;
    }

    void playFromQueueBounds()
    {
        QFETCH(int, count);
        QFETCH(int, start);
        QFETCH(bool, plays);

        Fixture f;
        QList<Track> tracks;
        for (int i = 0; i < count; ++i)
            tracks.append(track(QStringLiteral("q%1").arg(i)));
        await(f.player->playFromQueue(tracks, start));

        QCOMPARE(f.backend->loads().size(), plays ? 1 : 0);
        QCOMPARE(f.handler->queue().size(), plays ? count : 0);
        QCOMPARE(f.handler->player().playing(), plays);
        if (plays)
            QCOMPARE(f.handler->mediaItem()->id, QStringLiteral("q%1").arg(start));
        else
            QVERIFY(!f.handler->hasMediaItem());
    }

    void errorsReachTheCaller()
    {
        // Clock scale is set to 0.01 for this case only; cleanup resets it.
        Clock::setScale(0.01);
        Fixture f;
        f.backend->failUrl(f.h.server.url(kStreamPrefix + QStringLiteral("bad")), QStringLiteral("HTTP 404"));
        QVERIFY_THROWS_EXCEPTION(AudioSourceError, await(f.player->playTrack(track(QStringLiteral("bad")))));
        // A failing stream is loaded three times before AudioSourceError reaches the caller.
        QCOMPARE(f.backend->loads().size(), 3);

        Track::Fields fields = track(QStringLiteral("c")).fields();
        // An unparsable cover URL must throw UriFormatException before any load. clearCalls drops
        // the three earlier loads, so isEmpty sees only this call.
        fields.coverUrl = QStringLiteral("http://[broken/cover.jpg");
        f.backend->clearCalls();
        QVERIFY_THROWS_EXCEPTION(UriFormatException, await(f.player->playFromQueue({Track(fields)}, 0)));
        QVERIFY(f.backend->loads().isEmpty());
    }

    void resumeAtStartUp_data()
    {
        QTest::addColumn<bool>("wasPlaying");
        QTest::newRow("was paused: ends paused at the position") << false;
        QTest::newRow("was playing: plays from the position") << true;
    }

    // The resumed track r1 is sought once to 42000 ms. Whether it ends playing or paused follows
    // was_playing. The fetch carried the signed-in token.
    void resumeAtStartUp()
    {
        QFETCH(bool, wasPlaying);
        Fixture f;
        f.answerResume(wasPlaying);
        f.signIn(QStringLiteral("tok"));
        auto resume = f.startResume();
        QSignalSpy finished(resume.get(), &SessionResume::resumeFinished);
        // QSignalSpy::wait returns false if the signal does not arrive within its default five
        // seconds.
        QVERIFY(finished.wait());

        QCOMPARE(f.handler->mediaItem()->id, QStringLiteral("r1"));
        QCOMPARE(f.backend->loads().size(), 1);
        QCOMPARE(f.backend->seeks(), QList<AudioBackend::Duration>{42000ms});
        QCOMPARE(f.handler->player().position(), AudioBackend::Duration(42000ms));
        QCOMPARE(f.handler->player().playing(), wasPlaying);
        QCOMPARE(f.backend->isPaused(), !wasPlaying);
        QCOMPARE(f.h.server.lastRequest().bearerToken(), QByteArray("tok"));
    }

    // With media already loaded, resume finishes without asking the server at all.
    void resumeLeavesLoadedMediaAlone()
    {
        Fixture f;
        f.answerResume(true);
        f.signIn(QStringLiteral("tok"));
        await(f.player->playTrack(track(QStringLiteral("mine"))));
        auto resume = f.startResume();
        QSignalSpy finished(resume.get(), &SessionResume::resumeFinished);
        QVERIFY(finished.wait());
        QCOMPARE(f.h.server.count("GET", kResumePath), 0);
        QCOMPARE(f.handler->mediaItem()->id, QStringLiteral("mine"));
    }

    void trackStartedDuringTheFetchWins()
    {
        Fixture f;
        // A 300 ms delay keeps the fetch open. The test waits until the server has seen it, then
        // starts its own track. The late answer must neither replace that track nor seek it.
        f.answerResume(true, 300);
        f.signIn(QStringLiteral("tok"));
        auto resume = f.startResume();
        QSignalSpy finished(resume.get(), &SessionResume::resumeFinished);
        QTRY_COMPARE(f.h.server.count("GET", kResumePath), 1);
        await(f.player->playTrack(track(QStringLiteral("mine"))));
        QVERIFY(finished.wait());

        QCOMPARE(f.handler->mediaItem()->id, QStringLiteral("mine"));
        QCOMPARE(f.backend->loads().size(), 1);
        QVERIFY(f.backend->seeks().isEmpty());
    }

    void onlyANewSessionResumes()
    {
        Fixture f;
        // A null envelope means nothing to resume, so no media item is ever set. Resume is created
        // before sign-in, so it must react to the sign-in itself.
        f.h.server.on("GET", kResumePath, FakeResponse::envelope(QJsonValue::Null));
        auto resume = f.startResume();
        QSignalSpy finished(resume.get(), &SessionResume::resumeFinished);

        f.signIn(QStringLiteral("tok"));
        QVERIFY(finished.wait());

        // A refresh through the real service: a new token, but the same session.
        f.h.answerRefreshWith(QStringLiteral("refreshed"), QStringLiteral("refresh2"));
        QCOMPARE(await(f.h.refreshService->refresh(true)), AuthRefreshResult::refreshed);
        QCOMPARE(f.h.session->authTokenText(), QStringLiteral("refreshed"));

        // A sign-in after the require-login flag was raised replaces the stored token without
        // clearing it first: still a new session.
        f.h.session->setRequireLogin(true);
        f.signIn(QStringLiteral("again"));
        // The second sign-in must produce a second resumeFinished.
        QTRY_COMPARE(finished.count(), 2);

        // A resume started by the refresh would show up here before, or besides, the sign-ins'.
        QList<QByteArray> bearers;
        for (const RecordedRequest &request : f.h.server.requests("GET", kResumePath))
            bearers.append(request.bearerToken());
        // Exactly two resume fetches, carrying the two sign-in tokens in order: the refresh
        // started none.
        QCOMPARE(bearers, (QList<QByteArray>{"tok", "again"}));
        QVERIFY(!f.handler->hasMediaItem());
    }
};

CALYRA_TEST_GUILESS_MAIN(TestPlayer)
#include "tst_player.moc"
