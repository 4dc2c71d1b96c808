#include "core/api/url_origin.h"
#include "core/cast/cast_http_proxy.h"
#include "core/utils/clock.h"
#include "support/fake_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <functional>
#include <memory>

using namespace calyra;
using namespace calyra::test;

namespace {

const QHostAddress kProxyAddress(QStringLiteral("127.0.0.1"));
const QByteArray kToken = "secret-token";

QByteArray pattern(qsizetype size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        data[i] = char('A' + (i * 7 + i / 251) % 26);
    return data;
}

const QByteArray kData = pattern(700 * 1024);

// Runs the event loop until `done` holds; the bound only keeps a broken case from hanging.
bool spinUntil(const std::function<bool()> &done, int boundMs = 15000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > boundMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

struct RawAnswer
{
    int status = 0;
    HeaderList headers;
    QByteArray body;

    [[nodiscard]] QByteArray header(QByteArrayView name) const
    {
        for (const auto &[key, value] : headers) {
            if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
    [[nodiscard]] bool has(QByteArrayView name) const
    {
        return std::any_of(headers.cbegin(), headers.cend(),
                           [&](const auto &h) { return QByteArrayView(h.first).compare(name, Qt::CaseInsensitive) == 0; });
    }
};

// A receiver as the proxy sees it: exact bytes out, the answer read off the wire as it is.
class RawClient
{
public:
    bool connectTo(const QHostAddress &address, quint16 port)
    {
        m_socket.connectToHost(address, port);
        spinUntil([&] { return m_socket.state() == QAbstractSocket::ConnectedState
                               || m_socket.state() == QAbstractSocket::UnconnectedState; });
        return m_socket.state() == QAbstractSocket::ConnectedState;
    }
    void send(const QByteArray &bytes) { m_socket.write(bytes); }

    // One answer; its body framed by Content-Length, else by the end of the connection.
    RawAnswer answer(bool headOnly = false)
    {
        RawAnswer result;
        qsizetype headEnd = -1;
        spinUntil([&] {
            pull();
            headEnd = m_buffer.indexOf("\r\n\r\n");
            return headEnd >= 0 || closed();
        });
        if (headEnd < 0)
            return result;
        const QList<QByteArray> lines = m_buffer.left(headEnd).split('\n');
        result.status = lines.value(0).split(' ').value(1).toInt();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            result.headers.emplaceBack(line.left(colon), line.mid(colon + 1).trimmed());
        }
        m_buffer.remove(0, headEnd + 4);
        if (headOnly || result.status == 204)
            return result;
        bool known = false;
        const qsizetype length = result.header("Content-Length").toLongLong(&known);
        spinUntil([&] {
            pull();
            return (known && m_buffer.size() >= length) || closed();
        });
        result.body = known ? m_buffer.left(length) : m_buffer;
        m_buffer.remove(0, result.body.size());
        return result;
    }

    bool waitClosed() { return spinUntil([&] { pull(); return closed(); }); }
    [[nodiscard]] bool closed() const { return m_socket.state() == QAbstractSocket::UnconnectedState; }
    void abort() { m_socket.abort(); }
    QTcpSocket &socket() { return m_socket; }

private:
    void pull() { m_buffer += m_socket.readAll(); }

    QTcpSocket m_socket;
    QByteArray m_buffer;
};

QByteArray request(const QByteArray &method, const QByteArray &path, const HeaderList &headers = {}, bool close = true)
{
    QByteArray text = method + ' ' + path + " HTTP/1.1\r\nHost: receiver\r\n";
    for (const auto &[name, value] : headers)
        text += name + ": " + value + "\r\n";
    if (close)
        text += "Connection: close\r\n";
    return text + "\r\n";
}

void verifyCors(const RawAnswer &answer)
{
    QCOMPARE(answer.header("Access-Control-Allow-Origin"), QByteArray("*"));
    QCOMPARE(answer.header("Access-Control-Expose-Headers"), QByteArray("Content-Length, Content-Range"));
    QVERIFY(!answer.has("Authorization"));
}

} // namespace

class CastHttpProxyTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FakeServer> m_server;    // the configured server
    std::unique_ptr<FakeServer> m_otherHost; // another origin on another address
    std::unique_ptr<FakeServer> m_otherPort; // another origin on the server's host
    std::unique_ptr<CastHttpProxy> m_proxy;

    const HeaderList kHeaders = {{"Authorization", "Bearer " + kToken}, {"X-Client", "calyra"}};

    FakeServer &serverNamed(const QString &name)
    {
        return name == QLatin1String("server") ? *m_server : name == QLatin1String("other host") ? *m_otherHost : *m_otherPort;
    }

    RawAnswer fetch(const QUrl &url, const QByteArray &method = "GET", const HeaderList &headers = {})
    {
        RawClient client;
        if (!client.connectTo(QHostAddress(url.host()), quint16(url.port())))
            return {};
        client.send(request(method, url.path().toLatin1(), headers));
        return client.answer(method == "HEAD");
    }

    RawAnswer fetchRaw(const QByteArray &bytes, bool *closedAfter = nullptr)
    {
        RawClient client;
        if (!client.connectTo(kProxyAddress, m_proxy->port()))
            return {};
        client.send(bytes);
        RawAnswer answer = client.answer();
        if (closedAfter)
            *closedAfter = client.waitClosed();
        return answer;
    }

private Q_SLOTS:
    void init()
    {
        m_server = std::make_unique<FakeServer>();
        m_otherHost = std::make_unique<FakeServer>();
        m_otherPort = std::make_unique<FakeServer>();
        QVERIFY(m_server->listen());
        QVERIFY(m_otherHost->listen(0, QHostAddress(QStringLiteral("127.0.0.2"))));
        QVERIFY(m_otherPort->listen());
        for (FakeServer *server : {m_server.get(), m_otherHost.get(), m_otherPort.get()}) {
            server->on("GET", "/stream", [](const RecordedRequest &req) { return FakeResponse::bytes(req, kData, "audio/mpeg"); });
        }
        const QString origin = originOf(QUrl(m_server->baseUrl()));
        m_proxy = std::make_unique<CastHttpProxy>([origin] { return origin; });
        QVERIFY(m_proxy->listen(kProxyAddress));
    }

    void cleanup()
    {
        m_proxy.reset();
        m_server.reset();
        m_otherHost.reset();
        m_otherPort.reset();
        Clock::reset();
    }

    void bearerGoesOnlyToTheServerOrigin_data()
    {
        QTest::addColumn<QString>("upstream");
        QTest::addColumn<bool>("bearer");
        QTest::newRow("server") << "server" << true;
        QTest::newRow("other host") << "other host" << false;
        QTest::newRow("other port") << "other port" << false;
    }
    void bearerGoesOnlyToTheServerOrigin()
    {
        QFETCH(QString, upstream);
        QFETCH(bool, bearer);
        FakeServer &target = serverNamed(upstream);

        const QUrl url = m_proxy->registerStream(QUrl(target.url("/stream")), kHeaders);
        const RawAnswer answer = fetch(url);

        QCOMPARE(answer.status, 200);
        QVERIFY(answer.body == kData);
        QCOMPARE(answer.header("Content-Length"), QByteArray::number(kData.size()));
        QCOMPARE(answer.header("Content-Type"), QByteArray("audio/mpeg"));
        QCOMPARE(answer.header("Accept-Ranges"), QByteArray("bytes"));
        verifyCors(answer);
        const RecordedRequest received = target.lastRequest();
        QCOMPARE(received.bearerToken(), bearer ? kToken : QByteArray());
        QCOMPARE(received.header("X-Client"), QByteArray("calyra"));
    }

    void redirectsCarryTheBearerOnlyWithinTheOrigin_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("bearer");
        QTest::newRow("same origin") << "server" << true;
        QTest::newRow("other host") << "other host" << false;
        QTest::newRow("other port") << "other port" << false;
    }
    void redirectsCarryTheBearerOnlyWithinTheOrigin()
    {
        QFETCH(QString, to);
        QFETCH(bool, bearer);
        FakeServer &target = serverNamed(to);
        m_server->on("GET", "/moved", FakeResponse::redirect(target.url("/stream")));

        const RawAnswer answer = fetch(m_proxy->registerStream(QUrl(m_server->url("/moved")), kHeaders));

        QCOMPARE(answer.status, 200);
        QVERIFY(answer.body == kData);
        QVERIFY(!answer.has("Location"));
        QCOMPARE(m_server->requests("GET", "/moved").value(0).bearerToken(), kToken);
        const RecordedRequest received = target.requests("GET", "/stream").value(0);
        QCOMPARE(received.bearerToken(), bearer ? kToken : QByteArray());
        QCOMPARE(received.hasHeader("X-Client"), bearer);
    }

    void rangesArePassedThrough_data()
    {
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("first");
        QTest::addColumn<qint64>("last");
        const qint64 size = kData.size();
        QTest::newRow("none") << QByteArray() << 200 << qint64(0) << size - 1;
        QTest::newRow("mid-file to the end") << QByteArray("bytes=300000-") << 206 << qint64(300000) << size - 1;
        QTest::newRow("one-byte probe") << QByteArray("bytes=0-0") << 206 << qint64(0) << qint64(0);
        QTest::newRow("past the end") << "bytes=" + QByteArray::number(size) + '-' << 416 << qint64(-1) << qint64(-1);
    }
    void rangesArePassedThrough()
    {
        QFETCH(QByteArray, range);
        QFETCH(int, status);
        QFETCH(qint64, first);
        QFETCH(qint64, last);
        HeaderList headers;
        if (!range.isEmpty())
            headers.emplaceBack("Range", range);

        const RawAnswer answer = fetch(m_proxy->registerStream(QUrl(m_server->url("/stream")), kHeaders), "GET", headers);

        QCOMPARE(answer.status, status);
        verifyCors(answer);
        QCOMPARE(m_server->lastRequest().header("Range"), range);
        const QByteArray total = QByteArray::number(kData.size());
        if (status == 416) {
            QCOMPARE(answer.header("Content-Range"), "bytes */" + total);
            QCOMPARE(answer.header("Content-Length"), QByteArray("0"));
            return;
        }
        QCOMPARE(answer.header("Accept-Ranges"), QByteArray("bytes"));
        QCOMPARE(answer.header("Content-Length"), QByteArray::number(last - first + 1));
        QVERIFY(answer.body == kData.mid(first, last - first + 1));
        if (status == 206)
            QCOMPARE(answer.header("Content-Range"),
                     "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/' + total);
        else
            QVERIFY(!answer.has("Content-Range"));
    }

    void headAndDocumentsShareAKeptAliveConnection()
    {
        const QUrl stream = m_proxy->registerStream(QUrl(m_server->url("/stream")), kHeaders);
        const QByteArray playlist = "#EXTM3U\n#EXT-X-ENDLIST\n";
        const QUrl document = m_proxy->registerDocument(playlist, "application/x-mpegURL");
        const QRegularExpression unguessable(QStringLiteral("^/[0-9a-f]{32}$"));
        QVERIFY(unguessable.match(stream.path()).hasMatch());
        QVERIFY(unguessable.match(document.path()).hasMatch());
        QVERIFY(stream.path() != document.path());

        RawClient client;
        QVERIFY(client.connectTo(kProxyAddress, m_proxy->port()));
        client.send(request("HEAD", stream.path().toLatin1(), {}, false));
        const RawAnswer head = client.answer(true);
        QCOMPARE(head.status, 200);
        QCOMPARE(head.header("Content-Length"), QByteArray::number(kData.size()));
        QCOMPARE(head.header("Content-Type"), QByteArray("audio/mpeg"));
        verifyCors(head);
        QCOMPARE(m_server->lastRequest().method, QByteArray("HEAD"));

        client.send(request("GET", document.path().toLatin1(), {}, false));
        const RawAnswer got = client.answer();
        QCOMPARE(got.status, 200);
        QCOMPARE(got.body, playlist);
        QCOMPARE(got.header("Content-Type"), QByteArray("application/x-mpegURL"));
        QCOMPARE(got.header("Content-Length"), QByteArray::number(playlist.size()));
        verifyCors(got);

        client.send(request("HEAD", document.path().toLatin1()));
        const RawAnswer documentHead = client.answer(true);
        QCOMPARE(documentHead.header("Content-Length"), QByteArray::number(playlist.size()));
        QVERIFY(client.waitClosed());
        QCOMPARE(m_server->count("HEAD", "/stream"), 1);
        QCOMPARE(m_server->count("GET", "/stream"), 0);
    }

    void preflightAllowsRangeRequests()
    {
        const QUrl url = m_proxy->registerStream(QUrl(m_server->url("/stream")), kHeaders);
        const HeaderList preflight = {{"Origin", "https://receiver.example"},
                                      {"Access-Control-Request-Method", "GET"},
                                      {"Access-Control-Request-Headers", "range"}};

        const RawAnswer answer = fetch(url, "OPTIONS", preflight);

        QCOMPARE(answer.status, 204);
        verifyCors(answer);
        QCOMPARE(answer.header("Access-Control-Allow-Methods"), QByteArray("GET, HEAD, OPTIONS"));
        QCOMPARE(answer.header("Access-Control-Allow-Headers"), QByteArray("Range"));
        QVERIFY(m_server->requests().isEmpty());
    }

    void errorsCarryCorsToo_data()
    {
        QTest::addColumn<QString>("upstreamPath");
        QTest::addColumn<int>("status");
        QTest::newRow("not registered") << QString() << 404;
        QTest::newRow("upstream 404") << "/missing" << 404;
        QTest::newRow("upstream 500") << "/broken" << 500;
        QTest::newRow("upstream unreachable") << "unreachable" << 502;
        QTest::newRow("upstream silent") << "/silent" << 504;
        QTest::newRow("redirect loop") << "/loop" << 502;
    }
    void errorsCarryCorsToo()
    {
        QFETCH(QString, upstreamPath);
        QFETCH(int, status);
        m_server->on("GET", "/broken", FakeResponse::text("stack trace", 500));
        m_server->on("GET", "/silent", FakeResponse::status(200).withFault(FakeResponse::Fault::NoAnswer));
        m_server->on("GET", "/loop", FakeResponse::redirect(m_server->url("/loop")));
        QUrl url = m_proxy->registerStream(QUrl(m_server->url(upstreamPath)), kHeaders);
        if (upstreamPath.isEmpty())
            url.setPath(QStringLiteral("/00112233445566778899aabbccddeeff"));
        if (upstreamPath == QLatin1String("unreachable")) {
            FakeServer gone;
            QVERIFY(gone.listen());
            const QString address = gone.url("/stream");
            gone.close();
            url = m_proxy->registerStream(QUrl(address), kHeaders);
        }

        RawClient client;
        QVERIFY(client.connectTo(kProxyAddress, m_proxy->port()));
        client.send(request("GET", url.path().toLatin1()));
        if (status == 504) {
            QTRY_COMPARE(m_server->count("GET", "/silent"), 1);
            using namespace std::chrono_literals;
            Clock::advance(16s);
        }

        const RawAnswer answer = client.answer();

        QCOMPARE(answer.status, status);
        verifyCors(answer);
        QCOMPARE(answer.header("Content-Length"), QByteArray("0"));
        QVERIFY(answer.body.isEmpty());
    }

    void clearingRegistrationsEndsServingThem()
    {
        m_server->on("GET", "/endless", FakeResponse::bytes({}, kData, "audio/mpeg").withFault(FakeResponse::Fault::NeverFinishBody));
        const QUrl stream = m_proxy->registerStream(QUrl(m_server->url("/stream")), kHeaders);
        const QUrl document = m_proxy->registerDocument("#EXTM3U\n", "application/x-mpegURL");
        const QUrl endless = m_proxy->registerStream(QUrl(m_server->url("/endless")), kHeaders);
        QCOMPARE(fetch(document).status, 200);
        RawClient running;
        QVERIFY(running.connectTo(kProxyAddress, m_proxy->port()));
        running.send(request("GET", endless.path().toLatin1()));
        QCOMPARE(running.answer(true).status, 200);

        m_proxy->clearRegistrations();

        QVERIFY(running.waitClosed());
        QCOMPARE(fetch(stream).status, 404);
        QCOMPARE(fetch(document).status, 404);
        QVERIFY(m_proxy->isListening());
        QCOMPARE(m_server->count("GET", "/stream"), 0);
    }

    void listensOnlyOnTheGivenAddress()
    {
        m_proxy.reset(); // nothing else of ours on a port that could match
        CastHttpProxy proxy([] { return QString(); });
        for (const QHostAddress &address :
             {QHostAddress(QHostAddress::Any), QHostAddress(QHostAddress::AnyIPv6), QHostAddress(QHostAddress::LocalHostIPv6),
              QHostAddress(QHostAddress::Broadcast), QHostAddress(QStringLiteral("224.0.0.251")), QHostAddress()})
            QVERIFY2(!proxy.listen(address), qPrintable(address.toString()));
        QVERIFY(proxy.registerDocument("x", "text/plain").isEmpty());

        QVERIFY(proxy.listen(QHostAddress(QStringLiteral("::ffff:127.0.0.3"))));
        const QUrl url = proxy.registerDocument("x", "text/plain");
        QCOMPARE(url.host(), QStringLiteral("127.0.0.3"));
        QCOMPARE(fetch(url).body, QByteArray("x"));

        RawClient elsewhere;
        QVERIFY(!elsewhere.connectTo(QHostAddress(QStringLiteral("127.0.0.1")), proxy.port()));
        QCOMPARE(elsewhere.socket().error(), QAbstractSocket::ConnectionRefusedError);

        proxy.close();
        RawClient afterClose;
        QVERIFY(!afterClose.connectTo(QHostAddress(QStringLiteral("127.0.0.3")), quint16(url.port())));
    }

    void malformedRequestsAreRefusedAndClosed_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status");
        const QByteArray path = "/00112233445566778899aabbccddeeff";
        QTest::newRow("binary") << QByteArray("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n", 15) << 400;
        QTest::newRow("no version") << "GET " + path + "\r\n\r\n" << 400;
        QTest::newRow("two spaces") << "GET  " + path + " HTTP/1.1\r\n\r\n" << 400;
        QTest::newRow("absolute target") << QByteArray("GET http://127.0.0.1/x HTTP/1.1\r\n\r\n") << 400;
        QTest::newRow("not http") << "GET " + path + " ICE/1.0\r\n\r\n" << 400;
        QTest::newRow("http/2 preface") << QByteArray("PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n") << 400;
        QTest::newRow("http/3.0") << "GET " + path + " HTTP/3.0\r\n\r\n" << 505;
        QTest::newRow("unknown method") << "BREW " + path + " HTTP/1.1\r\n\r\n" << 405;
        QTest::newRow("post") << "POST " + path + " HTTP/1.1\r\nContent-Length: 0\r\n\r\n" << 405;
        QTest::newRow("lower-case method") << "get " + path + " HTTP/1.1\r\n\r\n" << 405;
        QTest::newRow("header without colon") << "GET " + path + " HTTP/1.1\r\nHost receiver\r\n\r\n" << 400;
        QTest::newRow("space before colon") << "GET " + path + " HTTP/1.1\r\nHost : receiver\r\n\r\n" << 400;
        QTest::newRow("folded header") << "GET " + path + " HTTP/1.1\r\nX-A: 1\r\n  2\r\n\r\n" << 400;
        QTest::newRow("control byte in value") << "GET " + path + " HTTP/1.1\r\nX-A: 1\x01\r\n\r\n" << 400;
        QTest::newRow("body") << "GET " + path + " HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello" << 400;
        QTest::newRow("chunked body") << "GET " + path + " HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" << 400;
        QTest::newRow("oversize head") << "GET " + path + " HTTP/1.1\r\nX-Pad: " + QByteArray(17 * 1024, 'a') + "\r\n\r\n" << 431;
        QTest::newRow("endless request line") << "GET /" + QByteArray(20 * 1024, 'a') << 431;
        QTest::newRow("endless empty lines") << QByteArray(20 * 1024, '\n') << 400;
        QTest::newRow("empty lines, then an endless request line") << QByteArray(200, '\n') + "GET /" + QByteArray(17 * 1024, 'a') << 431;
    }
    void malformedRequestsAreRefusedAndClosed()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);
        bool closed = false;

        const RawAnswer answer = fetchRaw(bytes, &closed);

        QCOMPARE(answer.status, status);
        verifyCors(answer);
        QCOMPARE(answer.header("Connection"), QByteArray("close"));
        if (status == 405)
            QCOMPARE(answer.header("Allow"), QByteArray("GET, HEAD, OPTIONS"));
        QVERIFY(closed);
        // And the proxy serves on.
        QCOMPARE(fetch(m_proxy->registerDocument("ok", "text/plain")).body, QByteArray("ok"));
    }

    void lengthlessUpstreamEndsWithTheConnection()
    {
        m_server->on("GET", "/live", FakeResponse::text(kData, 200, "audio/mpeg").withoutLength());
        RawClient client;
        QVERIFY(client.connectTo(kProxyAddress, m_proxy->port()));
        client.send(request("GET", m_proxy->registerStream(QUrl(m_server->url("/live")), kHeaders).path().toLatin1(), {}, false));

        const RawAnswer answer = client.answer();

        QCOMPARE(answer.status, 200);
        QVERIFY(!answer.has("Content-Length"));
        QVERIFY(!answer.has("Transfer-Encoding"));
        QCOMPARE(answer.header("Connection"), QByteArray("close"));
        QVERIFY(answer.body == kData);
    }

    void upstreamCutMidBodyCutsTheReceiver()
    {
        m_server->on("GET", "/cut", FakeResponse::bytes({}, kData, "audio/mpeg").withFault(FakeResponse::Fault::CloseMidBody));
        RawClient client;
        QVERIFY(client.connectTo(kProxyAddress, m_proxy->port()));
        client.send(request("GET", m_proxy->registerStream(QUrl(m_server->url("/cut")), kHeaders).path().toLatin1(), {}, false));

        const RawAnswer answer = client.answer();

        QCOMPARE(answer.header("Content-Length"), QByteArray::number(kData.size()));
        QVERIFY(answer.body.size() < kData.size());
        QVERIFY(client.waitClosed());
    }

    void receiverGoneAbortsTheUpstream()
    {
        // An upstream that would send 100 MB: only its socket shows whether the proxy let go.
        QTcpServer upstream;
        QVERIFY(upstream.listen(QHostAddress(QStringLiteral("127.0.0.1"))));
        QPointer<QTcpSocket> upstreamSocket;
        connect(&upstream, &QTcpServer::newConnection, this, [&] {
            upstreamSocket = upstream.nextPendingConnection();
            connect(upstreamSocket, &QTcpSocket::readyRead, upstreamSocket, [socket = upstreamSocket.data()] {
                socket->readAll();
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n\r\n");
                socket->write(QByteArray(1024 * 1024, 'x'));
            });
        });
        const QUrl url = m_proxy->registerStream(QUrl(QStringLiteral("http://127.0.0.1:%1/big").arg(upstream.serverPort())), {});
        RawClient client;
        QVERIFY(client.connectTo(kProxyAddress, m_proxy->port()));
        client.send(request("GET", url.path().toLatin1()));
        QCOMPARE(client.answer(true).status, 200);
        QVERIFY(upstreamSocket);
        QSignalSpy upstreamClosed(upstreamSocket.data(), &QTcpSocket::disconnected);

        client.abort();

        QVERIFY(upstreamClosed.wait(10000));
    }

    void concurrentReceiversGetTheirOwnRanges()
    {
        const QUrl url = m_proxy->registerStream(QUrl(m_server->url("/stream")), kHeaders);
        const QList<qint64> starts = {0, 1, 65536, 200000, 512 * 1024, kData.size() - 10};
        std::vector<std::unique_ptr<RawClient>> clients;
        for (qint64 start : starts) {
            clients.push_back(std::make_unique<RawClient>());
            QVERIFY(clients.back()->connectTo(kProxyAddress, m_proxy->port()));
            clients.back()->send(request("GET", url.path().toLatin1(), {{"Range", "bytes=" + QByteArray::number(start) + '-'}}));
        }
        for (qsizetype i = 0; i < starts.size(); ++i) {
            const RawAnswer answer = clients[i]->answer();
            QCOMPARE(answer.status, 206);
            QVERIFY2(answer.body == kData.mid(starts[i]), qPrintable(QString::number(starts[i])));
        }
    }
};

QTEST_GUILESS_MAIN(CastHttpProxyTest)
#include "tst_cast_http_proxy.moc"
