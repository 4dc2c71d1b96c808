// The Cast media proxy against a direct download from the same local server: time to first byte
// and throughput of a 50 MiB stream, runs interleaved, read once by a reader inside this process
// (sharing the proxy's thread) and once by a reader in a process of its own, as a receiver is; then
// the process memory while eight receivers read Range requests through the proxy at once (and stop
// reading for a while midway). The server runs in a child process, so the memory figures are the
// proxy's and the readers'. A bare forwarder (blocking read and write in a process of its own, no
// HTTP, no event loop) runs beside them: what any proxy on this machine can reach at best.
//
//   build/bench/bench_cast_proxy [runs]
#include "measure.h"

#include "core/api/url_origin.h"
#include "core/cast/cast_http_proxy.h"
#include "support/fake_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpSocket>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace calyra;
using namespace calyra::bench;

namespace {

// Each full download carries this many body bytes. Throughput is worked out from the bytes
// actually received, in MiB.
constexpr qint64 kStreamBytes = 50 * 1024 * 1024;
// Number of concurrent Range readers in the memory phase. Reader i starts at i MiB, so together
// they pull the sum of (50 − i) for i from 0 to 7, which is 372 MiB.
constexpr int kReaders = 8;
// Each concurrent reader pauses once, for kReaderPauseMs, at the first progress call where its
// body has reached this mark.
constexpr qint64 kReaderPauseAfter = 16 * 1024 * 1024;
constexpr int kReaderPauseMs = 1000;
const QByteArray kToken = "bench-token";

// The waits here cover whole 50 MiB transfers.
constexpr int kWaitMs = 60000;

// This is the child-process mode. It holds the whole stream in memory and serves it until the
// parent terminates it, so the parent's memory figures do not include the served data.
int serve()
{
    QByteArray data(kStreamBytes, Qt::Uninitialized);
    // Each byte is computed from its index alone, so the content is identical in every run and
    // needs no random source.
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char(i * 131 + i / 4093);
    test::FakeServer server;
    server.on("GET", QStringLiteral("/stream"), [data](const test::RecordedRequest &request) {
        return test::FakeResponse::bytes(request, data, "audio/mpeg");
    });
    if (!server.listen())
        return 1;
    // The port reaches the parent's start lambda through a pipe. Stdout on a pipe is buffered, so
    // without the flush the parent would not see the line and would wait until kWaitMs runs out.
    std::printf("%d\n", server.port());
    std::fflush(stdout);
    // Runs until the parent calls terminate().
    return QCoreApplication::exec();
}

// The reference: one connection at a time, the request passed on in one read, then the answer
// copied through a 256 KiB buffer until the server closes.
int forward(quint16 upstreamPort)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The zeroed address has port 0, so bind lets the kernel pick a free loopback port.
    // getsockname then writes that port back into address.
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(listener, 8) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return 1;
    // This follows the same port-on-stdout handshake as serve, flushed for the same reason.
    std::printf("%d\n", ntohs(address.sin_port));
    std::fflush(stdout);
    std::vector<char> buffer(256 * 1024);
    // copy moves bytes between two descriptors, and the inner loop retries partial writes. With
    // once set, it stops after one read. Otherwise it keeps going until read returns 0 or fails,
    // or until a write fails.
    const auto copy = [&buffer](int from, int to, bool once) {
        for (ssize_t n; (n = ::read(from, buffer.data(), buffer.size())) > 0;) {
            for (ssize_t done = 0; done < n;) {
                const ssize_t written = ::write(to, buffer.data() + done, size_t(n - done));
                if (written <= 0)
                    return;
                done += written;
            }
            if (once)
                return;
        }
    };
    // Connections are served strictly one after another, so the forwarder handles a single stream
    // at a time.
    while (true) {
        const int client = ::accept(listener, nullptr, nullptr);
        const int upstream = ::socket(AF_INET, SOCK_STREAM, 0);
        // The upstream target reuses the loopback address filled in above, with only the port
        // changed.
        sockaddr_in target = address;
        target.sin_port = htons(upstreamPort);
        if (client < 0 || upstream < 0
            || ::connect(upstream, reinterpret_cast<sockaddr *>(&target), sizeof target) != 0)
            return 1;
        // The request goes up before the answer comes down. The two directions never run at the
        // same time.
        copy(client, upstream, true);
        copy(upstream, client, false);
        ::close(upstream);
        ::close(client);
    }
}

// A receiver: one GET with "Connection: close", the body read as it comes and thrown away.
class Reader
{
public:
    // The request is written while the connection is still being made, and QTcpSocket sends it
    // once connected. The clock starts before connectToHost, so the first-byte and last-byte times
    // include the TCP connect.
    Reader(const QUrl &url, const QByteArray &range = {})
    {
        // Keeps the reader's own share of the memory figure small.
        m_socket.setReadBufferSize(64 * 1024);
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { read(); });
        // A close marks the reader as done even if fewer body bytes arrived than Content-Length
        // announced.
        QObject::connect(&m_socket, &QTcpSocket::disconnected, [this] { m_closed = true; });
        // "Connection: close" makes the server end the connection after the body, which is another
        // way for done() to become true.
        QByteArray request = "GET " + url.path().toLatin1() + " HTTP/1.1\r\nHost: " + url.host().toLatin1()
            + "\r\nConnection: close\r\n";
        if (!range.isEmpty())
            request += "Range: " + range + "\r\n";
        m_request = request + "\r\n";
        m_clock.start();
        m_socket.connectToHost(url.host(), quint16(url.port()));
        m_socket.write(m_request);
    }

    void pause(int ms)
    {
        // While paused, read() leaves data in the socket. With the read buffer capped at 64 KiB,
        // the socket then stops taking data from the kernel, so the reader stops drawing on the
        // proxy.
        m_paused = true;
        // Bytes that arrived during the pause are already buffered and may not raise readyRead
        // again, so the timer drains them itself.
        QTimer::singleShot(ms, [this] {
            m_paused = false;
            read();
        });
    }
    // done() is the stop condition for waits, and complete() is the success test. A connection
    // closed early is done but not complete, and a reader that never saw a Content-Length is never
    // complete.
    [[nodiscard]] bool done() const { return m_closed || (m_length >= 0 && m_body >= m_length); }
    [[nodiscard]] bool complete() const { return m_length >= 0 && m_body == m_length; }
    [[nodiscard]] qint64 body() const { return m_body; }
    [[nodiscard]] double firstByteMs() const { return m_firstByteMs; }
    [[nodiscard]] double elapsedMs() const { return m_lastByteMs; }
    std::function<void(Reader &)> onProgress;

private:
    // Until the blank line ending the header has been seen, chunks accumulate in m_head. Once it
    // is found, Content-Length is read from the header lines, and whatever follows the blank line
    // counts as body.
    void read()
    {
        if (m_paused)
            return;
        while (m_socket.bytesAvailable() > 0) {
            const QByteArray chunk = m_socket.read(64 * 1024);
            if (m_length < 0) {
                m_head += chunk;
                const qsizetype end = m_head.indexOf("\r\n\r\n");
                if (end < 0)
                    continue;
                for (const QByteArray &line : m_head.left(end).split('\n')) {
                    // The prefix "content-length:" is 15 characters long, so mid(15) is the value.
                    // For example, "Content-Length: 52428800\r" trims to 52428800.
                    if (line.toLower().startsWith("content-length:"))
                        m_length = line.mid(15).trimmed().toLongLong();
                }
                // end is where \r\n\r\n starts, so the body part of m_head begins 4 bytes later.
                // For example, a 300-byte m_head with end at 200 adds 96 body bytes.
                account(m_head.size() - end - 4);
                m_head.clear();
            } else {
                account(chunk.size());
            }
            // onProgress may have called pause() from inside account(), so draining stops at once
            // and the rest waits in the socket buffer.
            if (m_paused)
                return;
        }
    }
    void account(qint64 bytes)
    {
        // The first-byte time is taken at the first call that adds body bytes. A chunk holding
        // only header leaves it at -1.
        if (bytes > 0 && m_body == 0)
            m_firstByteMs = msSince(m_clock);
        m_body += bytes;
        m_lastByteMs = msSince(m_clock);
        if (onProgress)
            onProgress(*this);
    }

    QTcpSocket m_socket;
    QByteArray m_request;
    QByteArray m_head;
    QElapsedTimer m_clock;
    qint64 m_length = -1;
    qint64 m_body = 0;
    double m_firstByteMs = -1;
    double m_lastByteMs = -1;
    bool m_closed = false;
    bool m_paused = false;
};

// A default-built Download, with every field at -1, is how the functions below report failure.
// record() counts a negative firstByteMs as failed.
struct Download
{
    double firstByteMs = -1;
    double mibPerS = -1;
    double cpuMs = -1; // this process's, user and system
};

double cpuMs()
{
    rusage usage{};
    // RUSAGE_SELF counts only this process and not its children, so a child reader's own CPU never
    // enters these figures.
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Waits up to kWaitMs while the reader runs on this thread's event loop. Throughput is body MiB
// over the time to the last byte: for example, 50 MiB whose last byte arrives at 400 ms gives 125
// MiB/s.
Download download(const QUrl &url)
{
    const double cpuBefore = cpuMs();
    Reader reader(url);
    if (!spinUntil([&] { return reader.done(); }, kWaitMs) || !reader.complete())
        return {};
    return {reader.firstByteMs(),
            static_cast<double>(reader.body()) / (1024.0 * 1024.0) / (reader.elapsedMs() / 1000.0),
            cpuMs() - cpuBefore};
}

// The same reader in a child process; it prints its figures.
int readAndReport(const QUrl &url)
{
    const Download result = download(url);
    std::printf("%f %f\n", result.firstByteMs, result.mibPerS);
    return result.firstByteMs < 0 ? 1 : 0;
}

// Runs this same binary with --read and parses the two numbers it prints. The CPU delta is
// measured in this process, so on the proxy path it holds the proxy's work but not the reader's.
Download downloadElsewhere(const QUrl &url)
{
    const double cpuBefore = cpuMs();
    QProcess reader;
    reader.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--read"), url.toString()});
    // A nonzero exit code, which readAndReport gives when its download failed, turns into the
    // failure value.
    if (!spinUntil([&] { return reader.state() == QProcess::NotRunning; }, kWaitMs) || reader.exitCode() != 0)
        return {};
    const QList<QByteArray> figures = reader.readAllStandardOutput().trimmed().split(' ');
    return {figures.value(0).toDouble(), figures.value(1).toDouble(), cpuMs() - cpuBefore};
}

double median(std::vector<double> values)
{
    return spread(std::move(values)).median;
}

} // namespace

// The binary plays four roles. With --serve, --forward or --read it becomes one of the helper
// processes the benchmark starts through QProcess; otherwise it is the benchmark itself.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--serve")
        return serve();
    if (argc > 2 && QByteArray(argv[1]) == "--forward")
        return forward(quint16(QByteArray(argv[2]).toInt()));
    if (argc > 2 && QByteArray(argv[1]) == "--read")
        return readAndReport(QUrl(QString::fromLocal8Bit(argv[2])));
    const int runs = runsArgument(argc, argv, 5);

    // Each helper process prints the port it listens on.
    const auto start = [](QProcess &child, const QStringList &arguments) {
        child.start(QCoreApplication::applicationFilePath(), arguments);
        QByteArray portLine;
        spinUntil(
            [&] {
                portLine += child.readAllStandardOutput();
                return portLine.contains('\n') || child.state() == QProcess::NotRunning;
            },
            kWaitMs);
        // If the child exits without printing a line, toInt of what was read gives 0. The callers'
        // port <= 0 checks catch that.
        return portLine.trimmed().toInt();
    };
    QProcess server;
    const int port = start(server, {QStringLiteral("--serve")});
    if (port <= 0) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }
    QProcess forwarder;
    const int forwarderPort = start(forwarder, {QStringLiteral("--forward"), QString::number(port)});
    if (forwarderPort <= 0) {
        std::fprintf(stderr, "the forwarder did not start\n");
        return 1;
    }
    const QUrl forwarded(QStringLiteral("http://127.0.0.1:%1/stream").arg(forwarderPort));
    const QUrl direct(QStringLiteral("http://127.0.0.1:%1/stream").arg(port));
    const QString origin = originOf(direct);
    CastHttpProxy proxy([origin] { return origin; });
    if (!proxy.listen(QHostAddress(QStringLiteral("127.0.0.1")))) {
        std::fprintf(stderr, "the proxy could not listen\n");
        return 1;
    }
    // registerStream returns the URL the readers fetch through the proxy. The Authorization header
    // is handed to the proxy here; the readers themselves never send it.
    const QUrl proxied = proxy.registerStream(direct, {{"Authorization", "Bearer " + kToken}});

    // One unmeasured run of each: the first connection and the proxy's first upstream request.
    download(direct);
    download(proxied);
    // One series per path, indexed by Path.
    struct Series
    {
        std::vector<double> first, rate, cpu;
    };
    enum Path { Direct, Proxy, Forwarder, Paths };
    using Figures = std::array<Series, Paths>;
    const std::array<QUrl, Paths> urls = {direct, proxied, forwarded};
    Figures here;
    Figures elsewhere;
    bool failed = false;
    const auto record = [&failed](Series &series, const Download &result) {
        failed = failed || result.firstByteMs < 0;
        series.first.push_back(result.firstByteMs);
        series.rate.push_back(result.mibPerS);
        series.cpu.push_back(result.cpuMs);
    };
    // The forwarder gets its single unmeasured run here, just before the measured loop.
    download(forwarded);
    for (int run = 0; run < runs; ++run) {
        for (int step = 0; step < 2; ++step) {
            // In-process runs swap the order every run: run 0 reads direct then proxy, and run 1
            // reads proxy then direct.
            const int path = (run + step) % 2 == 1 ? Proxy : Direct;
            record(here[path], download(urls[path]));
        }
        // The three orders in turn, so no path always follows the same one.
        for (int step = 0; step < 3; ++step) {
            // Run 0 goes Direct, Proxy, Forwarder; run 1 goes Proxy, Forwarder, Direct; run 2 goes
            // Forwarder, Direct, Proxy.
            const int path = (run + step) % 3;
            record(elsewhere[path], downloadElsewhere(urls[path]));
        }
    }

    // Memory: the baseline after the runs above, so what they left allocated is not counted.
    spinUntil([] { return false; }, 300);
    // The 300 ms spin just before this, with a predicate that never holds, only keeps the event
    // loop running before the baseline is read.
    const qint64 rssBefore = rollupKiB("Rss");
    const qint64 pssBefore = rollupKiB("Pss");
    qint64 rssPeak = rssBefore;
    qint64 pssPeak = pssBefore;
    QTimer sampler;
    sampler.setTimerType(Qt::PreciseTimer);
    // Samples come every 5 ms and the peak is the largest sample, so a spike shorter than the
    // interval can go unseen.
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        rssPeak = std::max(rssPeak, rollupKiB("Rss"));
        pssPeak = std::max(pssPeak, rollupKiB("Pss"));
    });
    sampler.start(5);
    std::vector<std::unique_ptr<Reader>> readers;
    QElapsedTimer concurrent;
    concurrent.start();
    for (int i = 0; i < kReaders; ++i) {
        // Reader i asks for bytes from i MiB to the end. For example, i = 3 gives "bytes=3145728-"
        // and 47 MiB of body.
        const QByteArray range = "bytes=" + QByteArray::number(i * 1024 * 1024) + '-';
        readers.push_back(std::make_unique<Reader>(proxied, range));
        // The captured paused flag is mutable and belongs to each reader's own lambda, so each
        // reader pauses exactly once.
        readers.back()->onProgress = [paused = false](Reader &reader) mutable {
            if (!paused && reader.body() >= kReaderPauseAfter) {
                paused = true;
                reader.pause(kReaderPauseMs);
            }
        };
    }
    // All eight readers get up to 300 s in total. If any reader is not done by then, readersDone
    // is false and the run counts as failed.
    const bool readersDone = spinUntil(
        [&] { return std::all_of(readers.begin(), readers.end(), [](const auto &r) { return r->done(); }); }, 300000);
    const double concurrentMs = msSince(concurrent);
    sampler.stop();
    qint64 concurrentBytes = 0;
    for (const auto &reader : readers) {
        // Failing to read exactly Content-Length bytes counts as a failure, even if the reader
        // ended by a close.
        failed = failed || !reader->complete();
        concurrentBytes += reader->body();
    }
    failed = failed || !readersDone;

    // The server child is stopped with terminate() and the forwarder with kill(). Each is given up
    // to 5 s to exit.
    server.terminate();
    server.waitForFinished(5000);
    forwarder.kill();
    forwarder.waitForFinished(5000);

    std::printf("A %lld MiB stream from a local server (in its own process), %d runs each, interleaved:\n",
                kStreamBytes / (1024 * 1024), runs);
    // Every figure is a median across runs. Differences and ratios are taken between the medians,
    // not run by run.
    const auto report = [](const char *where, const Figures &figures) {
        const Series &byDirect = figures[Direct];
        const Series &byProxy = figures[Proxy];
        const double firstDirect = median(byDirect.first);
        const double firstProxied = median(byProxy.first);
        const double rateDirect = median(byDirect.rate);
        const double rateProxied = median(byProxy.rate);
        std::printf("  reader %s:\n", where);
        std::printf("    time to first byte   direct %7.2f ms   proxy %7.2f ms   difference %+6.2f ms\n", firstDirect,
                    firstProxied, firstProxied - firstDirect);
        std::printf("    throughput           direct %7.1f MiB/s  proxy %7.1f MiB/s  ratio %.2f\n", rateDirect,
                    rateProxied, rateProxied / rateDirect);
        std::printf("    CPU of this process  direct %7.1f ms     proxy %7.1f ms     difference %.1f ms\n",
                    median(byDirect.cpu), median(byProxy.cpu), median(byProxy.cpu) - median(byDirect.cpu));
        const Series &byForwarder = figures[Forwarder];
        // Only the out-of-process series records the forwarder, so the in-process report ends
        // here.
        if (byForwarder.rate.empty())
            return;
        std::printf(
            "    bare forwarder       first byte %.2f ms, throughput %.1f MiB/s, ratio %.2f; proxy / forwarder %.2f\n",
            median(byForwarder.first), median(byForwarder.rate), median(byForwarder.rate) / rateDirect,
            rateProxied / median(byForwarder.rate));
    };
    report("in this process, on the proxy's thread", here);
    report("in a process of its own, as a receiver is", elsewhere);
    std::printf(
        "%d readers at once through the proxy, Range from i MiB to the end, each pausing %d ms after %lld MiB:\n",
        kReaders, kReaderPauseMs, kReaderPauseAfter / (1024 * 1024));
    // Growth is the largest sample minus the baseline read before the readers started. Bytes are
    // the sum over all readers, 372 MiB when every reader completes.
    std::printf("  %.0f MiB in %.0f ms; growth of the process: RSS %+.1f MiB (peak), PSS %+.1f MiB (peak)\n",
                static_cast<double>(concurrentBytes) / (1024.0 * 1024.0), concurrentMs,
                static_cast<double>(rssPeak - rssBefore) / 1024.0, static_cast<double>(pssPeak - pssBefore) / 1024.0);
    // A failure in any measured transfer or any concurrent reader makes the exit code 1, after all
    // figures have been printed.
    if (failed) {
        std::printf("SOME TRANSFERS FAILED\n");
        return 1;
    }
    return 0;
}
