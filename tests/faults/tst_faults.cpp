#include "core/audio/audio_errors.h"
#include "core/audio/calyra_audio_handler.h"
#include "core/audio/mpv_backend.h"
#include "core/navigation/router.h"
#include "core/update/update_service.h"
#include "core/utils/clock.h"
#include "features/catalog/error_message.h"
#include "features/player/player.h"
#include "features/update/update_prompt_controller.h"
#include "support/api_harness.h"
#include "support/await.h"
#include "support/fake_audio_backend.h"
#include "support/test_audio.h"
#include "support/test_tracks.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace calyra;
using namespace calyra::test;
using namespace std::chrono_literals;

// What a listener meets on a bad network, a misbehaving server or store, and a machine without
// sound, run through the real services against the fake server: no crash, no hang, the words the
// user reads, nothing lost. Scenarios whose every detail is pinned down next to the code they
// exercise are named here instead of repeated:
// - 401 on several concurrent requests: one refresh, each request replayed once:
//   tst_http_client concurrent401sShareOneRefresh (and secondUnauthorizedIsNotRefreshedAgain);
// - keyring failing at once or never answering: tokens in memory for the run, one notice:
//   tst_preference_store unusableKeyringKeepsTokensInMemoryForTheRun;
// - a stream cut mid-play: opened again where it broke off, then a clear error:
//   tst_mpv_backend reopensAStreamCutShort;
// - the update file refused before anything is created, or cut by the network:
//   tst_update_download refusesBeforeAnythingIsCreated and passesTransportFailuresOn.

Q_DECLARE_METATYPE(QList<calyra::test::FakeResponse>)

namespace {

const QString kTracks = QStringLiteral("/api/calyra/apps/v2/tracks");
const QString kStreamPrefix = QStringLiteral("/api/calyra/apps/v2/stream/");
const QString kArtifactPath = QStringLiteral("/files/calyra-2.0.0.exe");

// The text the error presenter shows for the request's outcome; empty when it succeeded.
QString outcomeOf(QCoro::Task<HttpResponse> task)
{
    try {
        test::await(std::move(task));
    } catch (...) {
        return errorMessage(std::current_exception());
    }
    return {};
}

FakeResponse tracksAnswer()
{
    return FakeResponse::envelope(QJsonArray{1, 2, 3});
}

MediaItem mediaItem(const QString &id)
{
    MediaItem item;
    item.id = id;
    item.title = id.toUpper();
    return item;
}

QString sha256Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The store's answer offering `file` at kArtifactPath with its size and digest.
QByteArray storeOffer(const QByteArray &file)
{
    const QJsonObject artifact{{"url", kArtifactPath}, {"size", file.size()}, {"sha256", sha256Of(file)}};
    const QJsonObject data{{"available", true}, {"version", "2.0.0"}, {"artifact", artifact}};
    return toJsonBytes(QJsonObject{{"data", data}});
}

} // namespace

class FaultScenariosTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { Clock::reset(); }

    // Each fault meets a GET of the catalogue; the request after it is answered normally.
    void serverFaultsGiveOneMessageThenTheNextRequestWorks_data()
    {
        QTest::addColumn<QList<FakeResponse>>("answers");
        QTest::addColumn<double>("clockScale");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<QString>("message"); // empty: the user sees the data
        const FakeResponse data = tracksAnswer();
        QTest::newRow("5xx burst, then success")
            << QList<FakeResponse>{FakeResponse::status(503), FakeResponse::status(502), data} << 1.0 << 3 << QString();
        QTest::newRow("5xx burst longer than the repeats")
            << QList<FakeResponse>{FakeResponse::status(503), FakeResponse::status(503), FakeResponse::status(503),
                                   data}
            << 1.0 << 3 << QStringLiteral("HTTP 503");
        // 30 s of silence after half the body, three times over, in 4.5 s.
        QTest::newRow("30 s stall mid-body")
            << QList<FakeResponse>{data.withFault(FakeResponse::Fault::NeverFinishBody),
                                   data.withFault(FakeResponse::Fault::NeverFinishBody),
                                   data.withFault(FakeResponse::Fault::NeverFinishBody), data}
            << 0.05 << 3 << QStringLiteral("Délai dépassé. Vérifiez votre connexion.");
        QTest::newRow("body cut at half its length, once")
            << QList<FakeResponse>{data.withFault(FakeResponse::Fault::CloseMidBody), data} << 1.0 << 2 << QString();
        QTest::newRow("body cut at half its length, every time")
            << QList<FakeResponse>{data.withFault(FakeResponse::Fault::CloseMidBody),
                                   data.withFault(FakeResponse::Fault::CloseMidBody),
                                   data.withFault(FakeResponse::Fault::CloseMidBody), data}
            << 1.0 << 3 << QStringLiteral("Connexion impossible : ");
    }
    void serverFaultsGiveOneMessageThenTheNextRequestWorks()
    {
        QFETCH(QList<FakeResponse>, answers);
        QFETCH(double, clockScale);
        QFETCH(int, attempts);
        QFETCH(QString, message);
        Clock::setScale(clockScale);
        ApiHarness h;
        h.settings.signIn(QStringLiteral("tok"), QStringLiteral("ref"));
        h.server.onSequence("GET", kTracks, answers);

        const QString shown = outcomeOf(h.client()->get(kTracks));

        QVERIFY2(message.isEmpty() ? shown.isEmpty() : shown.startsWith(message), qPrintable(shown));
        QCOMPARE(h.server.count("GET", kTracks), attempts);
        QCOMPARE(outcomeOf(h.client()->get(kTracks)), QString());
        QCOMPARE(h.repo().authToken(), QStringLiteral("tok"));
        QCOMPARE(h.repo().refreshToken(), QStringLiteral("ref"));
        QCOMPARE(h.repo().serverUrl(), h.server.baseUrl());
    }

    // The server is down, then back on the same address: the next request reaches it.
    void connectionRefusedThenTheServerIsBack()
    {
        ApiHarness h;
        h.settings.signIn(QStringLiteral("tok"), QStringLiteral("ref"));
        const quint16 port = h.server.port();
        h.server.close();

        const QString shown = outcomeOf(h.client()->get(kTracks));

        QVERIFY2(shown.startsWith(QStringLiteral("Connexion impossible : ")), qPrintable(shown));
        QVERIFY(h.server.listen(port));
        h.server.on("GET", kTracks, tracksAnswer());
        QCOMPARE(outcomeOf(h.client()->get(kTracks)), QString());
        QCOMPARE(h.server.count("GET", kTracks), 1);
        QCOMPARE(h.repo().authToken(), QStringLiteral("tok"));
    }

    void revokedRefreshTokenLeadsToSignInAndKeepsTheRest()
    {
        ApiHarness h;
        h.settings.signIn(QStringLiteral("old"), QStringLiteral("revoked"));
        await(h.repo().setThemeMode(ThemeMode::Dark));
        await(h.repo().setTesselSessionId(QStringLiteral("session-7")));
        const QString deviceId = h.repo().getOrCreateTesselDeviceId();
        h.session->invalidateAuthToken();
        Router router(*h.session);
        router.go(QStringLiteral("/library"));
        QCOMPARE(router.location(), QStringLiteral("/library"));
        h.server.on("POST", QStringLiteral("/api/auth/refresh"),
                    FakeResponse::json(QJsonObject{{"error", "invalid_grant"}}, 401));
        h.server.on("GET", kTracks, FakeResponse::status(401));

        const QString shown = outcomeOf(h.client()->get(kTracks));

        QCOMPARE(shown, QStringLiteral("Authentification requise."));
        QCOMPARE(h.server.count("POST", QStringLiteral("/api/auth/refresh")), 1);
        QTRY_COMPARE(router.location(), QStringLiteral("/login"));
        QVERIFY(!h.repo().authToken());
        QVERIFY(!h.repo().refreshToken());
        QVERIFY(!h.settings.store->getString(QStringLiteral("auth_token")));
        QVERIFY(!h.settings.store->getString(QStringLiteral("refresh_token")));
        QCOMPARE(h.repo().serverUrl(), h.server.baseUrl());
        QCOMPARE(h.repo().themeMode(), ThemeMode::Dark);
        QCOMPARE(h.repo().tesselSessionId(), QStringLiteral("session-7"));
        QCOMPARE(h.repo().getOrCreateTesselDeviceId(), deviceId);
    }

    // From the store's answer to the launcher, with the real check and download.
    void updateStoreFaultsKeepNothingAndOpenNothing_data()
    {
        QTest::addColumn<QByteArray>("storeBody");
        QTest::addColumn<QByteArray>("served");
        QTest::addColumn<QString>("dialogText"); // empty: nothing is offered
        const QByteArray file(4000, 'u');
        const QByteArray offer = storeOffer(file);
        QTest::newRow("store answers garbage") << QByteArray("<html>maintenance") << file << QString();
        QTest::newRow("store answers an empty body") << QByteArray() << file << QString();
        QTest::newRow("wrong digest") << offer << QByteArray(4000, 'v')
                                      << QStringLiteral("Empreinte SHA-256 invalide (attendue %1, obtenue %2)")
                                             .arg(sha256Of(file), sha256Of(QByteArray(4000, 'v')));
        QTest::newRow("short file") << offer << file.left(2000)
                                    << QStringLiteral("Taille du fichier invalide (attendue 4000, reçue 2000).");
        QTest::newRow("larger than announced")
            << offer << file + file << QStringLiteral("Taille du fichier invalide (attendue 4000, reçue ");
    }
    void updateStoreFaultsKeepNothingAndOpenNothing()
    {
        QFETCH(QByteArray, storeBody);
        QFETCH(QByteArray, served);
        QFETCH(QString, dialogText);
        QTemporaryDir temp;
        const QByteArray savedTmpDir = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        const auto restoreTmpDir = qScopeGuard([&] { qputenv("TMPDIR", savedTmpDir); });
        FakeServer store;
        QVERIFY(store.listen());
        store.on("GET", QString::fromLatin1(UpdateService::storePath), FakeResponse::rawJson(storeBody));
        store.on("GET", kArtifactPath, FakeResponse::text(served, 200, "application/octet-stream"));
        const UpdateService service(store.baseUrl(), QStringLiteral("linux-x64"), QStringLiteral("1.0.0"));
        QList<QUrl> opened;
        UpdatePromptController controller([&service] { return service.checkForUpdate(); }, downloadArtifactAndVerify,
                                          [&opened](const QUrl &file) {
                                              opened << file;
                                              return true;
                                          });
        QObject splash;

        auto startUp = controller.runStartupCheck(&splash);
        QTRY_VERIFY(controller.promptOpen() || startUp.isReady());
        if (dialogText.isEmpty()) {
            await(std::move(startUp));
            QVERIFY(!controller.promptOpen());
            QCOMPARE(store.count("GET", kArtifactPath), 0);
        } else {
            QVERIFY(controller.promptOpen());
            controller.accept();
            await(std::move(startUp));
            QTRY_VERIFY(controller.failed());
            QVERIFY2(controller.downloadText().startsWith(dialogText), qPrintable(controller.downloadText()));
            QCOMPARE(controller.downloadTitle(), QStringLiteral("Vérification échouée"));
            controller.closeDownload();
            // The dialog's wait resumes from the event loop, which must run while the controller,
            // the context of that resumption, still exists.
            QCoreApplication::sendPostedEvents();
        }
        QVERIFY(opened.isEmpty());
        QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    // No sound device: mpv opens the stream, finds no output and ends the file, and would do the
    // same with every other item of the queue.
    void noAudioOutputStopsWithOneMessage()
    {
        FakeServer server;
        QVERIFY(server.listen());
        TestSettings settings;
        await(settings.repository->setServerUrl(server.baseUrl()));
        settings.signIn(QStringLiteral("stream-token"), QStringLiteral("refresh-token"));
        // Half of each file, then silence: mpv never reaches the end of one, so it does not open
        // the next entry ahead of time; only its moving on after a failure would.
        const QByteArray wav = testWav(20000);
        server.onPrefix("GET", kStreamPrefix, [&wav](const RecordedRequest &request) {
            return FakeResponse::bytes(request, wav, "audio/wav").withFault(FakeResponse::Fault::NeverFinishBody);
        });
        // An ALSA device that exists on no machine.
        CalyraAudioHandler handler(std::make_unique<MpvBackend>(
            MpvBackendOptions{.audioOutput = QStringLiteral("alsa"),
                              .audioDevice = QStringLiteral("alsa/calyra-no-such-device")}));
        Player player(handler, *settings.repository);
        QSignalSpy errors(&handler.player(), &AudioPlayer::errorOccurred);
        Clock::setScale(0.1);

        QStringList messages;
        try {
            await(player.playFromQueue({makeTrack(QStringLiteral("t1")), makeTrack(QStringLiteral("t2")),
                                        makeTrack(QStringLiteral("t3"))},
                                       0));
        } catch (const std::exception &e) {
            messages << QString::fromUtf8(e.what());
        }
        QTRY_VERIFY(!messages.isEmpty() || !errors.isEmpty());

        for (const QList<QVariant> &error : errors)
            messages << error.at(0).toString();
        QCOMPARE(messages, QStringList{QString::fromLatin1(noAudioOutputMessage)});
        QTRY_COMPARE(handler.playbackState().processingState, ProcessingState::Idle);
        QVERIFY(!handler.playbackState().playing);
        QCOMPARE(handler.playbackState().queueIndex, std::optional<int>(0));
        // Only the first item's stream was opened, and nothing asked about it afterwards.
        QStringList asked;
        for (const RecordedRequest &request : server.requests())
            asked << request.path + QLatin1Char(' ') + QString::fromLatin1(request.header("Range"));
        QVERIFY2(!asked.isEmpty(), "the stream was never opened");
        for (const QString &request : std::as_const(asked))
            QVERIFY2(request == kStreamPrefix + QStringLiteral("t1 ")
                         || request == kStreamPrefix + QStringLiteral("t1 bytes=0-"),
                     qPrintable(asked.join(QStringLiteral(", "))));
        // Pressing play again does not pretend to play.
        await(player.play());
        QVERIFY(!handler.playbackState().playing);
    }

    // The output fails while the first item is still loading: no second attempt, no next item.
    void noAudioOutputDuringTheLoadIsNotRetried()
    {
        auto owned = std::make_unique<FakeAudioBackend>();
        FakeAudioBackend &backend = *owned;
        backend.setAutoLoad(false);
        CalyraAudioHandler handler(std::move(owned));
        Clock::setScale(0.1);
        const QList<MediaItem> items{mediaItem(QStringLiteral("a")), mediaItem(QStringLiteral("b"))};

        auto load = handler.loadQueue(items,
                                      {QStringLiteral("http://127.0.0.1:1/a"), QStringLiteral("http://127.0.0.1:1/b")},
                                      std::nullopt, 0);
        QTRY_VERIFY(backend.loadOpen());
        backend.failCurrent(QString::fromLatin1(noAudioOutputMessage), AudioEndReason::NoOutput);

        QString message;
        try {
            await(std::move(load));
        } catch (const std::exception &e) {
            message = QString::fromUtf8(e.what());
        }
        QCOMPARE(message, QString::fromLatin1(noAudioOutputMessage));
        QCOMPARE(backend.loads().size(), 1);
        QCOMPARE(handler.playbackState().processingState, ProcessingState::Idle);
        QVERIFY(!handler.playbackState().playing);
    }
};

CALYRA_TEST_GUILESS_MAIN(FaultScenariosTest)
#include "tst_faults.moc"
