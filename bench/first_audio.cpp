// Time to first audio of a stream from a local server: libmpv driven directly (loadfile on a handle
// with the same locked-down options) next to our path (Player::playFromQueue) and the engine alone
// (MpvBackend::load), runs interleaved; then the gap between two queue items played back to back,
// and the process memory while playing.
//
//   build/bench/bench_first_audio [runs]
#include "measure.h"

#include "core/audio/calyra_audio_handler.h"
#include "core/audio/mpv_backend.h"
#include "core/audio/mpv_setup.h"
#include "features/player/player.h"
#include "support/await.h"
#include "support/fake_server.h"
#include "support/test_audio.h"
#include "support/test_settings.h"
#include "support/test_tracks.h"

#include <mpv/client.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace calyra;
using namespace calyra::bench;
using namespace std::chrono_literals;

namespace {

constexpr int trackMs = 3000;
const QString streamPrefix = QStringLiteral("/api/calyra/apps/v2/stream/");

Track track(const QString &id)
{
    return test::makeTrack(id, [](Track::Fields &fields) { fields.durationMs = trackMs; });
}

// "First audio" is the moment mpv's playback clock (time-pos) stood at zero with the file playing.
// mpv updates time-pos only when its playback loop wakes up, which it does rarely while its output
// buffer is full (as it is after a load made paused, the handler's way: load the queue, then play),
// so the first reading above zero can come long after the audio started. Both paths therefore read
// the clock every millisecond for the first few hundred milliseconds of playback; each reading
// (wall time, position) places the clock's zero at wall − position, and stale readings only put it
// later, so the earliest such instant is the estimate. Same reading, same estimate for both paths.
constexpr double sampledPlaybackMs = 300;

struct ClockZero
{
    QElapsedTimer timer;
    double zero = 1e300;
    double lastPosition = 0;

    void sample(double positionMs)
    {
        if (positionMs <= 0)
            return;
        zero = std::min(zero, msSince(timer) - positionMs);
        lastPosition = positionMs;
    }
    [[nodiscard]] bool done() const { return lastPosition >= sampledPlaybackMs; }
    [[nodiscard]] double result() const { return done() ? zero : -1; }
};

// libmpv on its own: the calling thread waits in mpv_wait_event, nothing in between.
double bareFirstAudio(mpv_handle *mpv, const QByteArray &url)
{
    ClockZero clock;
    clock.timer.start();
    const char *load[] = {"loadfile", url.constData(), "replace", nullptr};
    mpv_command(mpv, load);
    while (!clock.done() && clock.timer.elapsed() < 10000) {
        mpv_wait_event(mpv, 0.001);
        double seconds = 0;
        if (mpv_get_property(mpv, "time-pos", MPV_FORMAT_DOUBLE, &seconds) >= 0)
            clock.sample(seconds * 1000);
    }
    const char *stop[] = {"stop", nullptr};
    mpv_command(mpv, stop);
    // Read everything the stop produces so that the next run starts from an idle player.
    while (true) {
        const mpv_event *event = mpv_wait_event(mpv, 1.0);
        if (event->event_id == MPV_EVENT_END_FILE || event->event_id == MPV_EVENT_NONE)
            break;
    }
    while (mpv_wait_event(mpv, 0)->event_id != MPV_EVENT_NONE) {
    }
    return clock.result();
}

// From `start`, reading `backend`'s position every millisecond on the event loop.
double firstAudio(AudioBackend &backend, const std::function<void()> &start)
{
    // Only wakes the event loop every millisecond.
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    poll.start(1);
    ClockZero clock;
    clock.timer.start();
    start();
    spinUntil([&] {
        clock.sample(static_cast<double>(backend.position().value_or(0ms).count()));
        return clock.done();
    });
    return clock.result();
}

double backendFirstAudio(MpvBackend &backend, const QString &url)
{
    const double result = firstAudio(backend, [&] {
        backend.load(AudioSource{url, {}});
        backend.setPaused(false);
    });
    backend.stop();
    return result;
}

double playerFirstAudio(CalyraAudioHandler &handler, Player &player, const QString &id)
{
    std::optional<QCoro::Task<>> task;
    const double result = firstAudio(handler.backend(), [&] { task = player.playFromQueue({track(id)}, 0); });
    test::await(std::move(*task));
    test::await(player.pause());
    handler.backend().stop();
    return result;
}

// The gap is read off mpv's playback clock. Sampling position() every few milliseconds gives
// pairs (wall time, playback position) for each file; wall − position is the wall time at which
// the file's position 0 was (or would have been) heard. Delivery delays only make a sample late,
// so the smallest value over a file's samples is its best estimate. With gapless playback the
// second file's origin lies exactly one first-file duration after the first file's origin:
//   gap = origin(second) − (origin(first) + duration(first)).
// Samples at position 0 are left out: mpv reports a negative position for the moment the second
// file has started but the first one's last buffered audio is still being heard, and position()
// shows that as 0. The method does see gaps: on this machine it read about 13 ms with
// gapless-audio=no and about 84 ms with prefetch-playlist=no as well.
struct GapResult
{
    double gapMs = 0;
    qint64 rssKiB = -1;
    qint64 pssKiB = -1;
};

GapResult measureGap(CalyraAudioHandler &handler, Player &player)
{
    AudioBackend &backend = handler.backend();
    GapResult result;
    QElapsedTimer wall;
    wall.start();
    double origins[2] = {1e300, 1e300};
    QList<AudioBackend::FileId> started;
    bool secondEnded = false;
    const auto onStarted = QObject::connect(&backend, &AudioBackend::fileStarted,
                                            [&](AudioBackend::FileId id) { started.append(id); });
    const auto onEnded = QObject::connect(&backend, &AudioBackend::fileEnded, [&](AudioBackend::FileId id) {
        secondEnded = secondEnded || (started.size() == 2 && id == started[1]);
    });
    QTimer sampler;
    sampler.setTimerType(Qt::PreciseTimer);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        const auto position = backend.position();
        const qsizetype current = started.size() - 1;
        if (current < 0 || current > 1 || !position || *position <= 0ms || backend.isBuffering())
            return;
        origins[current] = std::min(origins[current], msSince(wall) - static_cast<double>(position->count()));
        if (current == 0 && result.rssKiB < 0 && *position > 1000ms) {
            result.rssKiB = rollupKiB("Rss");
            result.pssKiB = rollupKiB("Pss");
        }
    });
    sampler.start(2);
    test::await(player.playFromQueue({track(QStringLiteral("gap-first")), track(QStringLiteral("gap-second"))}, 0));
    spinUntil([&] { return secondEnded; }, 3 * trackMs + 10000);
    QObject::disconnect(onStarted);
    QObject::disconnect(onEnded);
    result.gapMs = origins[1] - (origins[0] + trackMs);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = runsArgument(argc, argv, 20);

    // The server gets its own thread, so that libmpv alone can block the main thread.
    const QByteArray wav = test::testWav(trackMs);
    QThread serverThread;
    serverThread.start();
    auto *serverContext = new QObject;
    serverContext->moveToThread(&serverThread);
    test::FakeServer *server = nullptr;
    QString base;
    QMetaObject::invokeMethod(
        serverContext,
        [&] {
            server = new test::FakeServer;
            const auto serveWav = [wav](const test::RecordedRequest &request) {
                return test::FakeResponse::bytes(request, wav, "audio/wav");
            };
            server->onPrefix("GET", QStringLiteral("/track/"), serveWav);
            server->onPrefix("GET", streamPrefix, serveWav);
            server->listen();
            base = server->baseUrl();
        },
        Qt::BlockingQueuedConnection);

    const MpvBackendOptions options{.audioOutput = QStringLiteral("null")};
    test::TestSettings settings;
    test::await(settings.repository->setServerUrl(base));
    CalyraAudioHandler handler(std::make_unique<MpvBackend>(options));
    Player player(handler, *settings.repository);
    // The first mpv call of the process opens libmpv: what the first playback of a run pays.
    QElapsedTimer engineClock;
    engineClock.start();
    mpv_handle *bare = createLockedDownMpv(options);
    const double engineSetUpMs = static_cast<double>(engineClock.nsecsElapsed()) / 1e6;
    auto backend = std::make_unique<MpvBackend>(options);
    if (!bare || !backend->isAvailable()) {
        std::fprintf(stderr, "libmpv could not be set up\n");
        return 1;
    }
    while (mpv_wait_event(bare, 0)->event_id != MPV_EVENT_NONE) {
    }

    std::vector<double> bareTimes;
    std::vector<double> playerTimes;
    std::vector<double> backendTimes;
    const auto runBare = [&](const QString &name) {
        return bareFirstAudio(bare, (base + QStringLiteral("/track/") + name).toUtf8());
    };
    const auto runBackend = [&](const QString &name) {
        return backendFirstAudio(*backend, base + QStringLiteral("/track/") + name);
    };
    const auto runPlayer = [&](const QString &name) { return playerFirstAudio(handler, player, name); };
    // One unmeasured run of each warms up libmpv's lazily loaded parts.
    runBare(QStringLiteral("warm-bare"));
    runBackend(QStringLiteral("warm-backend"));
    runPlayer(QStringLiteral("warm-player"));
    for (int run = 0; run < runs; ++run) {
        const QString suffix = QString::number(run);
        // The order turns each run, so no path always follows the same one.
        for (int step = 0; step < 3; ++step) {
            // Each path stops its file after measuring; the player takes a moment to wind down,
            // and the next measurement should not share the processor with that.
            spinUntil([] { return false; }, 150);
            switch ((run + step) % 3) {
            case 0:
                bareTimes.push_back(runBare(QStringLiteral("bare-") + suffix));
                break;
            case 1:
                playerTimes.push_back(runPlayer(QStringLiteral("player-") + suffix));
                break;
            default:
                backendTimes.push_back(runBackend(QStringLiteral("backend-") + suffix));
                break;
            }
        }
    }
    mpv_terminate_destroy(bare);
    backend.reset();

    const auto anyFailed = [](const std::vector<double> &times) {
        return std::any_of(times.begin(), times.end(), [](double t) { return t < 0; });
    };
    const bool failed = anyFailed(bareTimes) || anyFailed(playerTimes) || anyFailed(backendTimes);
    const Spread bareSummary = spread(bareTimes);
    const Spread playerSummary = spread(playerTimes);
    std::printf("First audio (when mpv's playback clock stood at 0) of a %d ms WAV from 127.0.0.1,\n"
                "%d interleaved runs each, ao=null:\n",
                trackMs, runs);
    printSpread("libmpv alone: loadfile", bareSummary);
    printSpread("Player::playFromQueue", playerSummary);
    printSpread("MpvBackend::load + play", spread(backendTimes));
    std::printf("  ratio of medians, Player / libmpv   %.2fx\n", playerSummary.median / bareSummary.median);
    std::printf("Opening libmpv and setting up the first engine, once per run of the app: %.1f ms\n", engineSetUpMs);

    const GapResult gap = measureGap(handler, player);
    std::printf("Gap between two %d ms queue items played back to back, on mpv's playback clock: %.1f ms\n", trackMs,
                gap.gapMs);
    std::printf("Memory while playing (one player): VmRSS %.1f MiB, PSS %.1f MiB\n",
                static_cast<double>(gap.rssKiB) / 1024, static_cast<double>(gap.pssKiB) / 1024);

    QMetaObject::invokeMethod(
        serverContext,
        [&] {
            delete server;
            delete serverContext;
        },
        Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return failed ? 2 : 0;
}
