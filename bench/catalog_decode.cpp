// Decoding a 100,000-track catalogue answer: from the bytes' arrival to the track list model
// being ready, next to the bare simdjson parse-and-read of the same bytes.
//
//   build/bench/bench_catalog_decode [tracks]
#include "measure.h"

#include "core/api/calyra_interceptor.h"
#include "core/api/clients/catalog_client.h"
#include "core/api/clients/rest_decoding.h"
#include "core/api/http_client.h"
#include "core/api/http_transport.h"
#include "core/models/track.h"
#include "core/models/track_list_model.h"
#include "support/await.h"
#include "support/fake_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <simdjson.h>

#include <cstdio>

using namespace calyra;
using bench::statusKiB;

namespace {

// Builds a JSON envelope of count tracks. The reserve assumes about 280 bytes per track so the
// array does not keep regrowing.
QByteArray catalogueAnswer(int count)
{
    QByteArray body;
    body.reserve(count * 280);
    body += R"({"ok":true,"data":[)";
    for (int i = 0; i < count; ++i) {
        if (i)
            body += ',';
        const QByteArray n = QByteArray::number(i);
        // Artists repeat every 997 tracks, and albums and covers every 8191. Durations fall in
        // 120000–359999 ms: track 1 gets 120000 + 7919 = 127919. Every 13th track, starting at
        // track 0, is a favourite.
        body += R"({"id":"trk-)" + n + R"(","title":"Track number )" + n + R"( of the big catalogue","artist":"Artist )"
            + QByteArray::number(i % 997) + R"(","album":"Album )" + QByteArray::number(i % 8191)
            + R"(","coverFile":"cover-)" + QByteArray::number(i % 8191)
            + R"(.jpg","coverUrl":null,"streamUrl":"http://127.0.0.1:8000/api/calyra/apps/v2/stream/trk-)" + n
            + R"(","duration_ms":)" + QByteArray::number(120000 + (i * 7919) % 240000) + R"(,"is_favorite":)"
            + (i % 13 == 0 ? "true" : "false") + "}";
    }
    body += "]}";
    return body;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // On Linux, writing 5 to clear_refs resets VmHWM to the current RSS, so a later VmHWM read
    // gives the peak since this point. If the file cannot be opened, the old peak stays in place.
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Records the longest stretch the event loop went without running a 1 ms timer.
class StallWatch
{
public:
    StallWatch()
    {
        m_timer.setInterval(1);
        m_timer.setTimerType(Qt::PreciseTimer);
        // restart() returns the time since the previous tick. A decode that keeps the thread busy
        // for 40 ms therefore shows up as a gap of about 40 ms.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 gap = m_clock.restart();
            m_longest = std::max(m_longest, gap);
        });
    }
    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_timer.start();
    }
    qint64 stop()
    {
        m_timer.stop();
        // The time since the last tick is included, so a stall that lasts until stop() is still
        // counted.
        return std::max(m_longest, m_clock.elapsed());
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

// Wall time keeps the best run, while stall and peak memory keep the worst.
struct Figures
{
    double wallMs = 0;
    qint64 stallMs = 0;
    qint64 peakExtraKiB = 0;
};

QCoro::Task<int> decodeIntoModel(QByteArray bytes, TrackListModel &model)
{
    // The same steps the client runs once the body has arrived: parse, unwrap, read, publish.
    const JsonValue document = co_await decodeBody(std::move(bytes));
    const QList<Track> tracks = co_await rest::readList<Track>(document["data"], &readTrackList);
    model.setTracks(tracks);
    // The row count is returned so the caller can check that every track reached the model.
    co_return model.rowCount();
}

// One decode in this process, which has decoded nothing before: the peak then counts every page
// the decode touches, not pages an earlier run left in the allocator. Prints the peak in KiB.
int measurePeakOnce(const QByteArray &body, bool client)
{
    const qint64 before = statusKiB("VmRSS");
    resetPeak();
    if (client) {
        QByteArray copy;
        copy.reserve(body.size() + JsonValue::paddingBytes);
        copy.append(body);
        TrackListModel fresh;
        // The baseline is read after the input copy and the model exist, so the peak counts only
        // what the decode adds.
        const qint64 withBody = statusKiB("VmRSS");
        resetPeak();
        test::await(decodeIntoModel(std::move(copy), fresh), 120000);
        std::printf("%lld\n", statusKiB("VmHWM") - withBody);
    } else {
        const JsonValue document = JsonValue::parse(body);
        const QList<Track> tracks = readTrackList(document["data"]);
        // Here the baseline was taken before parsing, while the body already existed from main.
        std::printf("%lld\n", statusKiB("VmHWM") - before);
    }
    return 0;
}

// Largest peak of `runs` fresh processes.
qint64 peakInFreshProcesses(const QString &mode, int count, int runs)
{
    // Each child gets the track count and the mode, which routes it into measurePeakOnce. Any
    // failing child aborts the whole benchmark through qFatal.
    qint64 worst = 0;
    for (int i = 0; i < runs; ++i) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QString::number(count), mode});
        if (!child.waitForFinished(120000) || child.exitCode() != 0)
            qFatal("measuring child failed");
        worst = std::max(worst, child.readAllStandardOutput().trimmed().toLongLong());
    }
    return worst;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for an argument that is not a number.
    const int count = argc > 1 ? atoi(argv[1]) : 100000;
    const int runs = 5;
    const QByteArray body = catalogueAnswer(count);
    // Any second argument makes this a measuring child. Only --peak-client selects the client
    // path; anything else selects the reference.
    if (argc > 2)
        return measurePeakOnce(body, qstrcmp(argv[2], "--peak-client") == 0);

    test::FakeServer server;
    server.listen();
    server.on("GET", QStringLiteral("/api/calyra/apps/v2/catalog/tracks"), test::FakeResponse::rawJson(body));

    // End to end over loopback, for context: request, transfer, decode, model.
    auto client = HttpClient::create({.baseUrl = server.baseUrl()});
    client->addInterceptor(std::make_unique<CalyraInterceptor>(nullptr));
    TrackListModel model;
    QElapsedTimer total;
    total.start();
    // Timed once, request included, with the model filled from the client's result.
    const auto all = test::await(CatalogClient(client).getTracks(), 120000);
    model.setTracks(all);
    const double endToEndMs = total.nsecsElapsed() / 1e6;

    Figures client_;
    StallWatch stalls;
    for (int i = 0; i < runs; ++i) {
        TrackListModel fresh;
        QByteArray copy;
        copy.reserve(body.size() + JsonValue::paddingBytes); // as the transport receives it
        copy.append(body);
        // This baseline is taken after the copy is made, so the input buffer is not part of the
        // peak.
        const qint64 before = statusKiB("VmRSS");
        resetPeak();
        stalls.start();
        QElapsedTimer wall;
        wall.start();
        // StallWatch's 1 ms timer can fire only when the event loop gets to run during this wait,
        // so long synchronous stretches show up as stalls.
        const int rows = test::await(decodeIntoModel(std::move(copy), fresh), 120000);
        const double ms = wall.nsecsElapsed() / 1e6;
        const qint64 stall = stalls.stop();
        const qint64 peak = statusKiB("VmHWM") - before;
        if (rows != count)
            qFatal("model has %d rows, expected %d", rows, count);
        // Wall time keeps the minimum over runs. Stall and peak keep the maximum.
        client_.wallMs = i == 0 ? ms : std::min(client_.wallMs, ms);
        client_.stallMs = std::max(client_.stallMs, stall);
        client_.peakExtraKiB = std::max(client_.peakExtraKiB, peak);
    }

    Figures reference;
    for (int i = 0; i < runs; ++i) {
        const qint64 before = statusKiB("VmRSS");
        resetPeak();
        QElapsedTimer wall;
        wall.start();
        const JsonValue document = JsonValue::parse(body);
        const QList<Track> tracks = readTrackList(document["data"]);
        const double ms = wall.nsecsElapsed() / 1e6;
        const qint64 peak = statusKiB("VmHWM") - before;
        if (tracks.size() != count)
            qFatal("reference read %lld tracks", qlonglong(tracks.size()));
        reference.wallMs = i == 0 ? ms : std::min(reference.wallMs, ms);
        reference.peakExtraKiB = std::max(reference.peakExtraKiB, peak);
    }

    // The parse alone with buffers already touched (one parser and its document reused), which
    // shows how much of the cold figures above is the first touch of fresh memory.
    double warmParseMs = 0;
    {
        simdjson::dom::parser parser;
        const simdjson::padded_string padded(body.constData(), size_t(body.size()));
        // The first pass grows and touches the parser's buffers and is not counted. The best of
        // the remaining runs is kept.
        for (int i = 0; i < runs + 1; ++i) {
            QElapsedTimer wall;
            wall.start();
            simdjson::dom::element root;
            if (parser.parse(padded).get(root))
                qFatal("warm parse failed");
            const double ms = wall.nsecsElapsed() / 1e6;
            if (i > 0)
                warmParseMs = i == 1 ? ms : std::min(warmParseMs, ms);
        }
    }

    // Three fresh processes per mode, keeping the worst peak of each.
    const qint64 clientFreshKiB = peakInFreshProcesses(QStringLiteral("--peak-client"), count, 3);
    const qint64 referenceFreshKiB = peakInFreshProcesses(QStringLiteral("--peak-reference"), count, 3);

    std::printf("catalogue answer: %d tracks, %.1f MB\n", count, body.size() / 1e6);
    std::printf("end to end over loopback (request, transfer, decode, model): %.1f ms\n", endToEndMs);
    // The ratio divides peak extra bytes by the answer's size. For example, 60 MB extra for a 30
    // MB answer prints 2.00x.
    std::printf("client decode to model ready: %.1f ms (best of %d), longest UI-thread stall %lld ms, peak extra "
                "memory %.1f MB (%.2fx the answer)\n",
                client_.wallMs, runs, qlonglong(client_.stallMs), client_.peakExtraKiB / 1024.0,
                client_.peakExtraKiB * 1024.0 / body.size());
    std::printf("reference simdjson parse + read: %.1f ms (best of %d), peak extra memory %.1f MB\n", reference.wallMs,
                runs, reference.peakExtraKiB / 1024.0);
    std::printf("ratio client/reference: %.2fx\n", client_.wallMs / reference.wallMs);
    std::printf("peak extra memory, first decode of a fresh process (worst of 3): client %.1f MB (%.2fx the answer), "
                "reference %.1f MB\n",
                clientFreshKiB / 1024.0, clientFreshKiB * 1024.0 / body.size(), referenceFreshKiB / 1024.0);
    std::printf("simdjson parse alone, warm buffers reused: %.1f ms\n", warmParseMs);
    return 0;
}
