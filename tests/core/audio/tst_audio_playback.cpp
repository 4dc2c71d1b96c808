#include "core/audio/audio_errors.h"
#include "core/audio/calyra_audio_handler.h"
#include "core/audio/mpv_backend.h"
#include "core/utils/clock.h"
#include "features/player/player.h"
#include "support/await.h"
#include "support/fake_server.h"
#include "support/test_audio.h"
#include "support/test_settings.h"
#include "support/test_tracks.h"

#include <QTest>

#include <memory>

using namespace calyra;
using namespace calyra::test;
using namespace std::chrono_literals;

namespace {

const QString kStreamPrefix = QStringLiteral("/api/calyra/apps/v2/stream/");

// mpv opening a stream asks for all of it; the engine's own status check asks for one byte.
bool opensTheStream(const RecordedRequest &request)
{
    return !request.hasHeader("Range") || request.header("Range") == "bytes=0-";
}

} // namespace

// Real playback from the fake server: the handler and Player over the mpv engine with null output.
class AudioPlaybackTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> m_server;
    std::unique_ptr<TestSettings> m_settings;
    std::unique_ptr<CalyraAudioHandler> m_handler;
    std::unique_ptr<Player> m_player;
    // mpv's null output takes in the last ~0.4 s of a file at once: a second leaves a real
    // stretch of playback.
    QByteArray m_wav = testWav(1000);

    [[nodiscard]] QList<RecordedRequest> opens(const QString &id) const
    {
        QList<RecordedRequest> result;
        for (const RecordedRequest &request : m_server->requests("GET", kStreamPrefix + id)) {
            if (opensTheStream(request))
                result.append(request);
        }
        return result;
    }

    // Fails the first `failures` opens of the stream with `status`; our status check of a failed
    // open sees the same answer as the open before it.
    void serveAfterFailures(const QString &id, int failures, int status)
    {
        auto opened = std::make_shared<int>(0);
        m_server->on("GET", kStreamPrefix + id, [this, opened, failures, status](const RecordedRequest &request) {
            *opened += opensTheStream(request) ? 1 : 0;
            if (*opened <= failures)
                return FakeResponse::status(status);
            return FakeResponse::bytes(request, m_wav, "audio/wav");
        });
    }

    void serve(const QString &id) { serveAfterFailures(id, 0, 0); }

private Q_SLOTS:
    void init()
    {
        m_server = std::make_unique<FakeServer>();
        QVERIFY(m_server->listen());
        m_settings = std::make_unique<TestSettings>();
        await(m_settings->repository->setServerUrl(m_server->baseUrl()));
        m_settings->signIn(QStringLiteral("stream-token"), QStringLiteral("refresh-token"));
        m_handler = std::make_unique<CalyraAudioHandler>(
            std::make_unique<MpvBackend>(MpvBackendOptions{.audioOutput = QStringLiteral("null")}));
        m_player = std::make_unique<Player>(*m_handler, *m_settings->repository);
        // The retry pauses keep their rules and take a tenth of their time.
        Clock::setScale(0.1);
    }

    void cleanup()
    {
        m_player.reset();
        m_handler.reset();
        m_settings.reset();
        m_server.reset();
        Clock::reset();
    }

    void playsAStreamThatLoadsAtTheThirdAttempt()
    {
        serveAfterFailures(QStringLiteral("t1"), 2, 503);

        await(m_player->playFromQueue({makeTrack(QStringLiteral("t1"))}, 0));

        const QList<RecordedRequest> attempts = opens(QStringLiteral("t1"));
        QCOMPARE(attempts.size(), 3);
        // 300 ms after the first failure and 600 ms after the second, on the logical clock.
        QVERIFY(attempts[1].receivedAtMs - attempts[0].receivedAtMs >= 300);
        QVERIFY(attempts[2].receivedAtMs - attempts[1].receivedAtMs >= 600);
        QVERIFY(m_handler->playbackState().playing);
        QTRY_VERIFY(m_player->position() > 0ms);
        QCOMPARE(m_handler->mediaItem()->id, QStringLiteral("t1"));
    }

    void raisesTheLastErrorAfterThreeAttempts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("single");
        QTest::newRow("server error, queue") << 503 << false;
        QTest::newRow("unauthorised, single track") << 401 << true;
    }
    void raisesTheLastErrorAfterThreeAttempts()
    {
        QFETCH(int, status);
        QFETCH(bool, single);
        serveAfterFailures(QStringLiteral("t1"), 3, status);
        const Track t1 = makeTrack(QStringLiteral("t1"));

        QString error;
        try {
            if (single)
                await(m_player->playTrack(t1));
            else
                await(m_player->playFromQueue({t1}, 0));
        } catch (const AudioSourceError &e) {
            error = QString::fromStdString(e.what());
        }

        QVERIFY2(error.contains(QStringLiteral("HTTP %1").arg(status)), qPrintable(error));
        const QList<RecordedRequest> attempts = opens(QStringLiteral("t1"));
        QCOMPARE(attempts.size(), 3);
        for (const RecordedRequest &request : m_server->requests("GET", kStreamPrefix + QStringLiteral("t1")))
            QCOMPARE(request.bearerToken(), QByteArray("stream-token"));
    }

    void playsQueueItemsBackToBack()
    {
        serve(QStringLiteral("t1"));
        serve(QStringLiteral("t2"));
        AudioBackend &backend = m_handler->backend();
        QList<AudioBackend::FileId> started;
        int secondRequestedWhenFirstEnded = -1;
        connect(&backend, &AudioBackend::fileStarted, this, [&](AudioBackend::FileId id) { started.append(id); });
        connect(&backend, &AudioBackend::fileEnded, this, [&](AudioBackend::FileId id, AudioEndReason reason) {
            if (!started.isEmpty() && id == started.constFirst() && reason == AudioEndReason::Finished)
                secondRequestedWhenFirstEnded = int(opens(QStringLiteral("t2")).size());
        });

        await(m_player->playFromQueue({makeTrack(QStringLiteral("t1")), makeTrack(QStringLiteral("t2"))}, 0));
        QCOMPARE(m_handler->mediaItem()->id, QStringLiteral("t1"));

        QTRY_COMPARE_WITH_TIMEOUT(m_handler->playbackState().processingState, ProcessingState::Completed, 10000);
        QCOMPARE(m_handler->mediaItem()->id, QStringLiteral("t2"));
        QCOMPARE(m_handler->playbackState().queueIndex, std::optional(1));
        QCOMPARE(started.size(), 2);
        QVERIFY(secondRequestedWhenFirstEnded > 0);
        // Opened once, ahead of time: not loaded again when it became current.
        QCOMPARE(opens(QStringLiteral("t2")).size(), 1);
    }
};

CALYRA_TEST_GUILESS_MAIN(AudioPlaybackTest)
#include "tst_audio_playback.moc"
