// Connect → first PLAYING: the sender's real service, session, transformer and media proxy against
// the fake Cast receiver of the tests (TLS, the receiver and media namespaces, a Default Media
// Receiver that is not running yet, so every run launches it), a fresh receiver per run. Timed from
// the start of the connection to the first media status saying PLAYING, and on to the moment the
// receiver holds the playlist and the first 64 KiB of the stream, fetched through the proxy.
//
//   build/bench/bench_cast_connect [runs]
#include "measure.h"

#include "core/api/url_origin.h"
#include "core/cast/calyra_cast_media_transformer.h"
#include "core/cast/cast_http_proxy.h"
#include "core/cast/cast_v2_service.h"
#include "support/await.h"
#include "support/fake_cast_receiver.h"
#include "support/fake_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace calyra;
using namespace calyra::bench;
using namespace calyra::test;

namespace {

struct Run
{
    double connectedMs = -1;
    double playingMs = -1;
    double fetchedMs = -1;
};

Run once(CastV2Service &service, const QUrl &stream)
{
    Run run;
    FakeCastReceiver receiver;
    if (!receiver.listen())
        return run;
    receiver.setFetchContent(true);

    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<CastSession> session = await(service.connectTo(receiver.device()));
    run.connectedMs = msSince(clock);
    QObject::connect(session.get(), &CastSession::stateChanged, [&](CastSessionState state) {
        if (state == CastSessionState::Playing && run.playingMs < 0)
            run.playingMs = msSince(clock);
    });
    QObject::connect(&receiver, &FakeCastReceiver::contentFetched, [&] {
        if (receiver.fetches().size() == 2 && run.fetchedMs < 0)
            run.fetchedMs = msSince(clock);
    });

    CastMediaDescription media;
    media.url = stream;
    media.headers = {{"Authorization", "Bearer bench-token"}};
    media.title = QStringLiteral("Aube");
    media.durationMs = 215'500;
    media.streamContentType = QStringLiteral("audio/mpeg");
    await(session->loadMedia(media));
    QDeadlineTimer deadline(10000);
    while ((run.playingMs < 0 || run.fetchedMs < 0) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    await(session->disconnect());
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("calyra.cast.session.debug=false\ncalyra.cast.session.info=false"));
    const int runs = runsArgument(argc, argv, 15);

    FakeServer server;
    const QByteArray audio(4 * 1024 * 1024, 'a');
    server.on("GET", QStringLiteral("/stream"),
              [audio](const RecordedRequest &request) { return FakeResponse::bytes(request, audio, "audio/mpeg"); });
    if (!server.listen()) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }
    const QString origin = originOf(QUrl(server.baseUrl()));
    CastV2Service service([origin] { return std::make_unique<CastHttpProxy>([origin] { return origin; }); },
                          [] { return std::make_unique<CalyraCastMediaTransformer>(); });

    // One unmeasured run: the certificate is made, and everything is loaded once.
    once(service, QUrl(server.url(QStringLiteral("/stream"))));
    std::vector<double> connected, playing, fetched;
    bool failed = false;
    for (int i = 0; i < runs; ++i) {
        const Run run = once(service, QUrl(server.url(QStringLiteral("/stream"))));
        failed = failed || run.connectedMs < 0 || run.playingMs < 0 || run.fetchedMs < 0;
        connected.push_back(run.connectedMs);
        playing.push_back(run.playingMs);
        fetched.push_back(run.fetchedMs);
    }

    std::printf("Connect to a fake receiver on 127.0.0.1 and load one track, %d runs (median, min-max):\n", runs);
    printSpread("connect -> session open (TLS, CONNECT, LAUNCH, app CONNECT)", spread(connected), 58);
    printSpread("connect -> first PLAYING status", spread(playing), 58);
    printSpread("connect -> receiver has the playlist and 64 KiB via the proxy", spread(fetched), 58);
    if (failed) {
        std::printf("SOME RUNS FAILED\n");
        return 1;
    }
    return 0;
}
