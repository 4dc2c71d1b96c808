/*
 * Tests the cast HTTP proxy over real loopback sockets, byte for byte, from the receiver's side
 * and from the upstream's side. Every test starts from init(), which brings up three fake servers
 * that each serve a 716800-byte letter pattern at /stream, plus a proxy whose origin callback
 * returns the first server's origin. Streams, documents and playlists are registered with the
 * proxy, which hands back its own URLs. RawClient then fetches those URLs and parses the answers
 * itself, and the fake servers record what reached them upstream. cleanup() tears everything down
 * and resets the shared fake Clock that the timeout tests advance.
 */
#include "core/api/url_origin.h"
#include "core/cast/cast_http_proxy.h"
#include "core/utils/clock.h"
#include "support/fake_server.h"
#include "support/test_identity.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <functional>
#include <memory>

using namespace calyra;
using namespace calyra::test;

namespace {

// The proxy listens here in every test except listensOnlyOnTheGivenAddress, which binds its own
// proxy elsewhere.
const QHostAddress kProxyAddress(QStringLiteral("127.0.0.1"));
// The bearer that the tests expect to reach the configured origin and nothing else, whether
// directly, by redirect or through playlists.
const QByteArray kToken = "secret-token";

// Fills the buffer with letters so that a body which comes back shifted, cut or reordered no
// longer compares equal. For example, i=1 gives 'H' (7 % 26 = 7), and i=251 gives 'Q' because the
// i / 251 term adds one: 1758 % 26 = 16.
QByteArray pattern(qsizetype size)
{
    // Left uninitialised because the loop writes every byte.
    QByteArray data(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        data[i] = char('A' + (i * 7 + i / 251) % 26);
    return data;
}

// 700 * 1024 = 716800 bytes, the size against which the tests check Content-Length, ranges and
// whole bodies.
const QByteArray kData = pattern(700 * 1024);

// Runs the event loop until `done` holds; the bound only keeps a broken case from hanging.
bool spinUntil(const std::function<bool()> &done, int boundMs = 15000)
{
    // Returns false once the bound passes, and the caller then works with whatever partial state
    // it has, such as a RawAnswer with status 0.
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > boundMs)
            return false;
        // WaitForMoreEvents sleeps until something happens, but for at most 5 ms, so done() is
        // re-checked at least that often even when no event arrives.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// A status of 0 with no headers means that no complete head arrived before the connection closed,
// or that connecting failed.
struct RawAnswer
{
    int status = 0;
    HeaderList headers;
    QByteArray body;

    // Returns the first match by case-insensitive name. An absent header and an empty value both
    // come back empty, which is why has() exists for presence checks.
    [[nodiscard]] QByteArray header(QByteArrayView name) const
    {
        for (const auto &[key, value] : headers) {
            if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
    // Needed where only presence matters, for example Authorization must never be forwarded to the
    // receiver, whatever its value.
    [[nodiscard]] bool has(QByteArrayView name) const
    {
        return std::any_of(headers.cbegin(), headers.cend(), [&](const auto &h) {
            return QByteArrayView(h.first).compare(name, Qt::CaseInsensitive) == 0;
        });
    }
};

// A receiver as the proxy sees it: exact bytes out, the answer read off the wire as it is.
class RawClient
{
public:
    // A refused connection ends in UnconnectedState, so this returns false without waiting out the
    // bound, and socket().error() then tells why.
    bool connectTo(const QHostAddress &address, quint16 port)
    {
        m_socket.connectToHost(address, port);
        spinUntil([&] {
            return m_socket.state() == QAbstractSocket::ConnectedState
                || m_socket.state() == QAbstractSocket::UnconnectedState;
        });
        return m_socket.state() == QAbstractSocket::ConnectedState;
    }
    void send(const QByteArray &bytes) { m_socket.write(bytes); }

    // One answer; its body framed by Content-Length, else by the end of the connection.
    RawAnswer answer(bool headOnly = false)
    {
        // The head is read up to the first blank line, split into lines, and the bytes after it
        // are kept in m_buffer as the start of the body.
        RawAnswer result;
        qsizetype headEnd = -1;
        spinUntil([&] {
            pull();
            headEnd = m_buffer.indexOf("\r\n\r\n");
            return headEnd >= 0 || closed();
        });
        // The connection closed before a blank line arrived, so the default answer with status 0
        // is returned.
        if (headEnd < 0)
            return result;
        // Splitting on '\n' leaves a trailing '\r' on each line, which is trimmed below. A status
        // line such as "HTTP/1.1 206 Partial Content" yields field 1, "206".
        const QList<QByteArray> lines = m_buffer.left(headEnd).split('\n');
        result.status = lines.value(0).split(' ').value(1).toInt();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            result.headers.emplaceBack(line.left(colon), line.mid(colon + 1).trimmed());
        }
        // Adding 4 also drops the blank line, so m_buffer now starts at the first body byte.
        m_buffer.remove(0, headEnd + 4);
        // Answers to HEAD and 204 answers carry no body even when they have a Content-Length, so
        // reading on would wait until close or until the 15-second bound.
        if (headOnly || result.status == 204)
            return result;
        bool known = false;
        // If Content-Length is absent or unparsable, known stays false and the body is everything
        // received until the peer closes. The lengthless-upstream test depends on this.
        const qsizetype length = result.header("Content-Length").toLongLong(&known);
        spinUntil([&] {
            pull();
            return (known && m_buffer.size() >= length) || closed();
        });
        // With a known length, any bytes beyond it stay buffered for the next answer on a
        // kept-alive connection. A connection cut early yields fewer bytes than the length, which
        // the cut tests check for.
        result.body = known ? m_buffer.left(length) : m_buffer;
        m_buffer.remove(0, result.body.size());
        return result;
    }

    // Keeps draining incoming data while waiting, so a close that follows final bytes is still
    // seen.
    bool waitClosed()
    {
        return spinUntil([&] {
            pull();
            return closed();
        });
    }
    [[nodiscard]] bool closed() const { return m_socket.state() == QAbstractSocket::UnconnectedState; }
    void abort() { m_socket.abort(); }
    QTcpSocket &socket() { return m_socket; }

private:
    // Appends everything readable now, so partial arrivals add up over several calls.
    void pull() { m_buffer += m_socket.readAll(); }

    QTcpSocket m_socket;
    QByteArray m_buffer;
};

// Host is fixed and the target is sent as given. With close set, the proxy is asked to end the
// connection after one answer; pass false to send further requests on the same connection.
QByteArray request(const QByteArray &method, const QByteArray &path, const HeaderList &headers = {}, bool close = true)
{
    QByteArray text = method + ' ' + path + " HTTP/1.1\r\nHost: receiver\r\n";
    for (const auto &[name, value] : headers)
        text += name + ": " + value + "\r\n";
    if (close)
        text += "Connection: close\r\n";
    return text + "\r\n";
}

// A server certificate for 127.0.0.1 by IP address, so that verifying clients accept it.
const TestIdentity &loopbackIdentity()
{
    // A function-local static, so the identity is made once per run and shared by the TLS upstream
    // and the CA list the test gives the proxy.
    static const TestIdentity made = makeTestIdentity(QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1"));
    return made;
}

// An upstream that answers every request with the same bytes, exactly as given, then closes;
// over TLS with the loopback certificate when asked.
class ScriptedUpstream : public QObject
{
public:
    // QSslServer queues a socket only after the TLS handshake and reports it through
    // pendingConnectionAvailable, while the plain server uses newConnection. A client that fails
    // the handshake therefore never reaches accept(). Listening on port 0 lets the system pick a
    // port, which url() reads back.
    explicit ScriptedUpstream(QByteArray answer, bool tls = false)
        : m_answer(std::move(answer))
    {
        if (tls) {
            auto *server = new QSslServer(this);
            QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
            configuration.setLocalCertificate(loopbackIdentity().certificate);
            configuration.setPrivateKey(loopbackIdentity().key);
            server->setSslConfiguration(configuration);
            connect(server, &QTcpServer::pendingConnectionAvailable, this, &ScriptedUpstream::accept);
            m_server = server;
        } else {
            m_server = new QTcpServer(this);
            connect(m_server, &QTcpServer::newConnection, this, &ScriptedUpstream::accept);
        }
        m_server->listen(QHostAddress(QStringLiteral("127.0.0.1")));
    }

    // The scheme follows the kind of server built in the constructor, so a TLS upstream yields an
    // https URL.
    [[nodiscard]] QUrl url(const QString &path = QStringLiteral("/media")) const
    {
        const bool tls = qobject_cast<QSslServer *>(m_server) != nullptr;
        return QUrl(
            QStringLiteral("%1://127.0.0.1:%2%3").arg(tls ? "https" : "http").arg(m_server->serverPort()).arg(path));
    }
    // The heads of the requests received, whole.
    QList<QByteArray> requests;

private:
    // Drains every pending connection, because several can be queued behind one signal.
    void accept()
    {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            socket->setParent(this);
            // Shared ownership lets each copy of the lambda append to the same per-socket buffer
            // across readyRead calls.
            auto head = std::make_shared<QByteArray>();
            const auto onData = [this, socket, head] {
                *head += socket->readAll();
                // Waits for a whole head. The "answered" property stops a second request, or extra
                // bytes on the same socket, from being answered or recorded again, so
                // requests.size() counts answered connections.
                if (!head->contains("\r\n\r\n") || socket->property("answered").toBool())
                    return;
                socket->setProperty("answered", true);
                requests.append(*head);
                socket->write(m_answer);
                // The socket closes after its pending bytes are written, so the end of the
                // connection is what frames an answer with no length.
                socket->disconnectFromHost();
            };
            connect(socket, &QTcpSocket::readyRead, this, onData);
            // Bytes that arrived before the connect call would not raise readyRead again, so they
            // are handled here.
            if (socket->bytesAvailable() > 0)
                onData();
        }
    }

    QTcpServer *m_server = nullptr;
    QByteArray m_answer;
};

// Every answer is held to this, errors and 204s included. The last check ensures no Authorization
// header is ever passed back to the receiver.
void verifyCors(const RawAnswer &answer)
{
    QCOMPARE(answer.header("Access-Control-Allow-Origin"), QByteArray("*"));
    QCOMPARE(answer.header("Access-Control-Expose-Headers"), QByteArray("Content-Length, Content-Range"));
    QVERIFY(!answer.has("Authorization"));
}

} // namespace

// Each test slot gets fresh servers and a fresh proxy from init(), so registrations, recorded
// requests and clock changes do not carry over from one row to the next.
class CastHttpProxyTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FakeServer> m_server;    // the configured server
    std::unique_ptr<FakeServer> m_otherHost; // another origin on another address
    std::unique_ptr<FakeServer> m_otherPort; // another origin on the server's host
    std::unique_ptr<CastHttpProxy> m_proxy;

    // The headers registered with each stream. In these tests X-Client reaches any directly
    // registered upstream but is dropped after a cross-origin redirect, while Authorization
    // reaches only the configured origin.
    const HeaderList kHeaders = {{"Authorization", "Bearer " + kToken}, {"X-Client", "calyra"}};

    // Any name other than the first two falls through to m_otherPort.
    FakeServer &serverNamed(const QString &name)
    {
        return name == QLatin1String("server")    ? *m_server
            : name == QLatin1String("other host") ? *m_otherHost
                                                  : *m_otherPort;
    }

    // Uses a fresh connection with Connection: close for each call. The host must be a literal IP
    // address, since it goes straight into QHostAddress. A failed connect gives status 0.
    RawAnswer fetch(const QUrl &url, const QByteArray &method = "GET", const HeaderList &headers = {})
    {
        RawClient client;
        if (!client.connectTo(QHostAddress(url.host()), quint16(url.port())))
            return {};
        client.send(request(method, url.path().toLatin1(), headers));
        return client.answer(method == "HEAD");
    }

    // Sends exactly the given bytes to the proxy. When closedAfter is given, it reports whether
    // the proxy ended the connection after its answer.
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
            server->on("GET", "/stream",
                       [](const RecordedRequest &req) { return FakeResponse::bytes(req, kData, "audio/mpeg"); });
        }
        // Captured by value, so the proxy's callback keeps returning the configured server's
        // origin for the whole test.
        const QString origin = originOf(QUrl(m_server->baseUrl()));
        m_proxy = std::make_unique<CastHttpProxy>([origin] { return origin; });
        QVERIFY(m_proxy->listen(kProxyAddress));
    }

    void cleanup()
    {
        // The proxy goes first, before the servers it may still be connected to.
        m_proxy.reset();
        m_server.reset();
        m_otherHost.reset();
        m_otherPort.reset();
        // Undoes any Clock::advance from the timeout tests.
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
    // The same stream is registered on each server. The body, length, type and range support must
    // come through unchanged in every case, but the bearer only goes to the configured origin.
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
        // The configured origin answers /moved with a redirect to the chosen server's /stream. The
        // proxy is expected to follow it itself, so the receiver gets the final 200 and no
        // Location header.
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
    // Range is forwarded to the upstream verbatim. In the "none" row, header("Range") returns
    // empty, which matches the empty column value.
    void rangesArePassedThrough()
    {
        QFETCH(QByteArray, range);
        QFETCH(int, status);
        QFETCH(qint64, first);
        QFETCH(qint64, last);
        HeaderList headers;
        if (!range.isEmpty())
            headers.emplaceBack("Range", range);

        const RawAnswer answer = fetch(m_proxy->registerStream(QUrl(m_server->url("/stream")), kHeaders), "GET",
                                       headers);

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
        // The length is last - first + 1. For example, "bytes=300000-" gives 716799 - 300000 + 1 =
        // 416800, and "bytes=0-0" gives 1.
        QCOMPARE(answer.header("Content-Length"), QByteArray::number(last - first + 1));
        QVERIFY(answer.body == kData.mid(first, last - first + 1));
        if (status == 206)
            QCOMPARE(answer.header("Content-Range"),
                     "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/' + total);
        else
            QVERIFY(!answer.has("Content-Range"));
    }

    // Sends three requests on one connection. The first two keep it open, and the last asks for
    // close. Stream and document paths must each be 32 lowercase hex characters and must differ.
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
        // A HEAD to the proxy becomes a HEAD upstream, not a GET whose body gets dropped; the
        // counts at the end confirm this.
        QCOMPARE(m_server->lastRequest().method, QByteArray("HEAD"));

        client.send(request("GET", document.path().toLatin1(), {}, false));
        const RawAnswer got = client.answer();
        QCOMPARE(got.status, 200);
        QCOMPARE(got.body, playlist);
        QCOMPARE(got.header("Content-Type"), QByteArray("application/x-mpegURL"));
        QCOMPARE(got.header("Content-Length"), QByteArray::number(playlist.size()));
        verifyCors(got);

        // This request carries Connection: close, so waitClosed below expects the proxy to end the
        // connection after the answer.
        client.send(request("HEAD", document.path().toLatin1()));
        const RawAnswer documentHead = client.answer(true);
        QCOMPARE(documentHead.header("Content-Length"), QByteArray::number(playlist.size()));
        QVERIFY(client.waitClosed());
        // The document GET and HEAD are served from memory, so the upstream only ever sees the one
        // HEAD for the stream.
        QCOMPARE(m_server->count("HEAD", "/stream"), 1);
        QCOMPARE(m_server->count("GET", "/stream"), 0);
    }

    // The receiver asks for "range" in lower case, and the proxy is expected to answer the
    // preflight itself with 204, allowing "Range", without contacting the upstream.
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
        // No request of any kind reached the upstream.
        QVERIFY(m_server->requests().isEmpty());
    }

    // An empty path marks the unregistered case. "unreachable" is a marker that the test replaces
    // with the address of a port that no longer listens.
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
    // Every error is expected to carry the CORS headers with Content-Length 0 and an empty body.
    // The upstream's own error text, such as "stack trace", must not be passed on.
    void errorsCarryCorsToo()
    {
        QFETCH(QString, upstreamPath);
        QFETCH(int, status);
        m_server->on("GET", "/broken", FakeResponse::text("stack trace", 500));
        m_server->on("GET", "/silent", FakeResponse::status(200).withFault(FakeResponse::Fault::NoAnswer));
        m_server->on("GET", "/loop", FakeResponse::redirect(m_server->url("/loop")));
        // For the not-registered row, the path is then overwritten with a well-formed id that was
        // never handed out.
        QUrl url = m_proxy->registerStream(QUrl(m_server->url(upstreamPath)), kHeaders);
        if (upstreamPath.isEmpty())
            url.setPath(QStringLiteral("/00112233445566778899aabbccddeeff"));
        if (upstreamPath == QLatin1String("unreachable")) {
            // Listening reserves a free port, and closing it leaves nothing there, so the proxy's
            // connection attempt is refused.
            FakeServer gone;
            QVERIFY(gone.listen());
            const QString address = gone.url("/stream");
            gone.close();
            url = m_proxy->registerStream(QUrl(address), kHeaders);
        }

        RawClient client;
        QVERIFY(client.connectTo(kProxyAddress, m_proxy->port()));
        client.send(request("GET", url.path().toLatin1()));
        // QTRY_COMPARE waits until the upstream has the request, so the clock jump lands while the
        // proxy is waiting for an answer. The test relies on the proxy's answer timeout being
        // under 16 seconds of Clock time.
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

    // An endless transfer is running when the registrations are cleared. The test expects it to be
    // cut, earlier URLs to answer 404, the listener to stay up, and /stream never to have been
    // fetched.
    void clearingRegistrationsEndsServingThem()
    {
        m_server->on("GET", "/endless",
                     FakeResponse::bytes({}, kData, "audio/mpeg").withFault(FakeResponse::Fault::NeverFinishBody));
        const QUrl stream = m_proxy->registerStream(QUrl(m_server->url("/stream")), kHeaders);
        const QUrl document = m_proxy->registerDocument("#EXTM3U\n", "application/x-mpegURL");
        const QUrl endless = m_proxy->registerStream(QUrl(m_server->url("/endless")), kHeaders);
        QCOMPARE(fetch(document).status, 200);
        RawClient running;
        QVERIFY(running.connectTo(kProxyAddress, m_proxy->port()));
        running.send(request("GET", endless.path().toLatin1()));
        // Reads the head only, since the body never finishes.
        QCOMPARE(running.answer(true).status, 200);

        m_proxy->clearRegistrations();

        QVERIFY(running.waitClosed());
        QCOMPARE(fetch(stream).status, 404);
        QCOMPARE(fetch(document).status, 404);
        QVERIFY(m_proxy->isListening());
        QCOMPARE(m_server->count("GET", "/stream"), 0);
    }

    // Wildcard, IPv6 loopback, broadcast, multicast and null addresses are all expected to be
    // refused. While it is not listening, registerDocument returns an empty URL.
    void listensOnlyOnTheGivenAddress()
    {
        m_proxy.reset(); // nothing else of ours on a port that could match
        CastHttpProxy proxy([] { return QString(); });
        for (const QHostAddress &address :
             {QHostAddress(QHostAddress::Any), QHostAddress(QHostAddress::AnyIPv6),
              QHostAddress(QHostAddress::LocalHostIPv6), QHostAddress(QHostAddress::Broadcast),
              QHostAddress(QStringLiteral("224.0.0.251")), QHostAddress()})
            QVERIFY2(!proxy.listen(address), qPrintable(address.toString()));
        QVERIFY(proxy.registerDocument("x", "text/plain").isEmpty());

        // An IPv4-mapped address is accepted, and the URL handed out uses the plain IPv4 form, as
        // the next check shows.
        QVERIFY(proxy.listen(QHostAddress(QStringLiteral("::ffff:127.0.0.3"))));
        const QUrl url = proxy.registerDocument("x", "text/plain");
        QCOMPARE(url.host(), QStringLiteral("127.0.0.3"));
        QCOMPARE(fetch(url).body, QByteArray("x"));

        RawClient elsewhere;
        QVERIFY(!elsewhere.connectTo(QHostAddress(QStringLiteral("127.0.0.1")), proxy.port()));
        QCOMPARE(elsewhere.socket().error(), QAbstractSocket::ConnectionRefusedError);

        // After close the listener is gone and the port refuses connections.
        proxy.close();
        RawClient afterClose;
        QVERIFY(!afterClose.connectTo(QHostAddress(QStringLiteral("127.0.0.3")), quint16(url.port())));
    }

    void malformedRequestsAreRefusedAndClosed_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status");
        const QByteArray path = "/00112233445566778899aabbccddeeff";
        // The explicit length of 15 is needed because the literal holds zero bytes, which would
        // otherwise end it early.
        QTest::newRow("binary") << QByteArray("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n", 15) << 400;
        QTest::newRow("no version") << "GET " + path + "\r\n\r\n" << 400;
        QTest::newRow("two spaces") << "GET  " + path + " HTTP/1.1\r\n\r\n" << 400;
        QTest::newRow("absolute target") << QByteArray("GET http://127.0.0.1/x HTTP/1.1\r\n\r\n") << 400;
        QTest::newRow("not http") << "GET " + path + " ICE/1.0\r\n\r\n" << 400;
        QTest::newRow("http/2 preface") << QByteArray("PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n") << 400;
        // The request is well formed but names a version other than 1.x, so 505 is expected rather
        // than 400.
        QTest::newRow("http/3.0") << "GET " + path + " HTTP/3.0\r\n\r\n" << 505;
        QTest::newRow("unknown method") << "BREW " + path + " HTTP/1.1\r\n\r\n" << 405;
        QTest::newRow("post") << "POST " + path + " HTTP/1.1\r\nContent-Length: 0\r\n\r\n" << 405;
        // Methods are case-sensitive, so "get" counts as an unknown method and gets 405 rather
        // than being taken as GET.
        QTest::newRow("lower-case method") << "get " + path + " HTTP/1.1\r\n\r\n" << 405;
        QTest::newRow("header without colon") << "GET " + path + " HTTP/1.1\r\nHost receiver\r\n\r\n" << 400;
        QTest::newRow("space before colon") << "GET " + path + " HTTP/1.1\r\nHost : receiver\r\n\r\n" << 400;
        QTest::newRow("folded header") << "GET " + path + " HTTP/1.1\r\nX-A: 1\r\n  2\r\n\r\n" << 400;
        QTest::newRow("control byte in value") << "GET " + path + " HTTP/1.1\r\nX-A: 1\x01\r\n\r\n" << 400;
        QTest::newRow("body") << "GET " + path + " HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello" << 400;
        QTest::newRow("chunked body") << "GET " + path + " HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n"
                                      << 400;
        // A 17 KiB field pushes the head past the proxy's size limit. The test expects 431 even
        // though the head is otherwise valid.
        QTest::newRow("oversize head") << "GET " + path + " HTTP/1.1\r\nX-Pad: " + QByteArray(17 * 1024, 'a')
                + "\r\n\r\n" << 431;
        // This request line never ends in CRLF, so the proxy has to refuse it by size alone,
        // before the line is complete.
        QTest::newRow("endless request line") << "GET /" + QByteArray(20 * 1024, 'a') << 431;
        // 20 KiB of bare line feeds gets 400, not 431. The last row shows that leading empty lines
        // do not hide an oversize request line.
        QTest::newRow("endless empty lines") << QByteArray(20 * 1024, '\n') << 400;
        QTest::newRow("empty lines, then an endless request line")
            << QByteArray(200, '\n') + "GET /" + QByteArray(17 * 1024, 'a') << 431;
    }
    // Each malformed request must get its status, the CORS headers, Connection: close and a closed
    // connection. 405 answers also list the allowed methods. The final fetch shows that one bad
    // client does not stop the listener.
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

    // The upstream sends the body with no length and closes. The receiver asked to keep the
    // connection open, yet it must get neither Content-Length nor chunked, but Connection: close,
    // so the end of the connection marks the end of the body.
    void lengthlessUpstreamEndsWithTheConnection()
    {
        m_server->on("GET", "/live", FakeResponse::text(kData, 200, "audio/mpeg").withoutLength());
        RawClient client;
        QVERIFY(client.connectTo(kProxyAddress, m_proxy->port()));
        client.send(request("GET", m_proxy->registerStream(QUrl(m_server->url("/live")), kHeaders).path().toLatin1(),
                            {}, false));

        const RawAnswer answer = client.answer();

        QCOMPARE(answer.status, 200);
        QVERIFY(!answer.has("Content-Length"));
        QVERIFY(!answer.has("Transfer-Encoding"));
        QCOMPARE(answer.header("Connection"), QByteArray("close"));
        QVERIFY(answer.body == kData);
    }

    // The proxy has already announced the full Content-Length, so when the upstream stops partway
    // it must close the receiver's connection. The receiver is left with a short body rather than
    // waiting.
    void upstreamCutMidBodyCutsTheReceiver()
    {
        m_server->on("GET", "/cut",
                     FakeResponse::bytes({}, kData, "audio/mpeg").withFault(FakeResponse::Fault::CloseMidBody));
        RawClient client;
        QVERIFY(client.connectTo(kProxyAddress, m_proxy->port()));
        client.send(request("GET", m_proxy->registerStream(QUrl(m_server->url("/cut")), kHeaders).path().toLatin1(), {},
                            false));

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
        // The socket belongs to the server, so the QPointer is used to notice if it is deleted
        // before the spy is attached.
        QPointer<QTcpSocket> upstreamSocket;
        connect(&upstream, &QTcpServer::newConnection, this, [&] {
            upstreamSocket = upstream.nextPendingConnection();
            // Each request from the proxy gets a head announcing 100000000 bytes and then 1 MiB.
            // The transfer cannot finish on its own, so only a disconnect from the proxy's side
            // ends it within the wait.
            connect(upstreamSocket, &QTcpSocket::readyRead, upstreamSocket, [socket = upstreamSocket.data()] {
                socket->readAll();
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n\r\n");
                socket->write(QByteArray(1024 * 1024, 'x'));
            });
        });
        const QUrl url =
            m_proxy->registerStream(QUrl(QStringLiteral("http://127.0.0.1:%1/big").arg(upstream.serverPort())), {});
        RawClient client;
        QVERIFY(client.connectTo(kProxyAddress, m_proxy->port()));
        client.send(request("GET", url.path().toLatin1()));
        QCOMPARE(client.answer(true).status, 200);
        QVERIFY(upstreamSocket);
        QSignalSpy upstreamClosed(upstreamSocket.data(), &QTcpSocket::disconnected);

        client.abort();

        // The test passes only if aborting the receiver makes the proxy drop its upstream
        // connection within 10 seconds.
        QVERIFY(upstreamClosed.wait(10000));
    }

    // Only the first three rows are expected to succeed: chunked coding with extensions and a
    // trailer decoded to "hello world", interim 1xx answers skipped, and a repeated equal length
    // "4, 4". Every other row must become a 502 with nothing of the upstream body passed on.
    void upstreamAnswersAreReadWithCare_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        const QByteArray ok = "HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\n";
        QTest::newRow("chunked, with extensions and trailer")
            << ok + "Transfer-Encoding: chunked\r\n\r\n5;x=1\r\nhello\r\n6\r\n world\r\n0\r\nX-T: 1\r\n\r\n"
            << 200 << QByteArray("hello world");
        QTest::newRow("interim answers first")
            << "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </x>\r\n\r\n" + ok
                + "Content-Length: 4\r\n\r\nfLaC"
            << 200 << QByteArray("fLaC");
        QTest::newRow("repeated equal lengths") << ok + "Content-Length: 4, 4\r\n\r\nfLaC" << 200 << QByteArray("fLaC");
        QTest::newRow("length and chunked")
            << ok + "Content-Length: 4\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nfLaC\r\n0\r\n\r\n"
            << 502 << QByteArray();
        QTest::newRow("gzip coding") << ok + "Transfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n" << 502 << QByteArray();
        QTest::newRow("lengths that disagree")
            << ok + "Content-Length: 4\r\nContent-Length: 5\r\n\r\nfLaC!" << 502 << QByteArray();
        QTest::newRow("negative length") << ok + "Content-Length: -4\r\n\r\nfLaC" << 502 << QByteArray();
        QTest::newRow("folded field") << ok + "X-A: 1\r\n 2\r\nContent-Length: 0\r\n\r\n" << 502 << QByteArray();
        QTest::newRow("control byte") << ok + "X-A: 1\x01\r\nContent-Length: 0\r\n\r\n" << 502 << QByteArray();
        QTest::newRow("not HTTP") << QByteArray("ICY 200 OK\r\nicy-name: x\r\n\r\nfLaC") << 502 << QByteArray();
        QTest::newRow("status of two digits")
            << QByteArray("HTTP/1.1 20 OK\r\nContent-Length: 0\r\n\r\n") << 502 << QByteArray();
        QTest::newRow("oversize head") << ok + "X-Pad: " + QByteArray(40 * 1024, 'a') + "\r\n\r\n"
                                       << 502 << QByteArray();
        // 150 extra fields plus the usual ones must exceed the proxy's field-count limit.
        QByteArray many = ok;
        for (int i = 0; i < 150; ++i)
            many += "X-" + QByteArray::number(i) + ": 1\r\n";
        QTest::newRow("too many fields") << many + "Content-Length: 0\r\n\r\n" << 502 << QByteArray();
        QTest::newRow("switching protocols")
            << QByteArray("HTTP/1.1 101 Switching Protocols\r\nUpgrade: x\r\n\r\n") << 502 << QByteArray();
        // The upstream closes without writing anything.
        QTest::newRow("closed without an answer") << QByteArray() << 502 << QByteArray();
    }
    // Transfer-Encoding never reaches the receiver, because chunked bodies are decoded. The
    // request count of 1 shows that the proxy does not retry a bad upstream answer.
    void upstreamAnswersAreReadWithCare()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        ScriptedUpstream upstream(answer);

        const RawAnswer got = fetch(m_proxy->registerStream(upstream.url(), kHeaders));

        QCOMPARE(got.status, status);
        verifyCors(got);
        QCOMPARE(got.body, body);
        QVERIFY(!got.has("Transfer-Encoding"));
        if (status == 502)
            QCOMPARE(got.header("Content-Length"), QByteArray("0"));
        QCOMPARE(upstream.requests.size(), 1);
    }

    // The second chunk announces 6 bytes, but only " wo" arrives before the upstream closes. The
    // receiver must get "hello" and a closed connection, never an 11-byte body that looks
    // complete.
    void chunkedBodyCutShortIsNotPassedOnAsWhole()
    {
        ScriptedUpstream upstream("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n wo");
        RawClient client;
        QVERIFY(client.connectTo(kProxyAddress, m_proxy->port()));
        client.send(request("GET", m_proxy->registerStream(upstream.url(), kHeaders).path().toLatin1(), {}, false));

        const RawAnswer answer = client.answer();

        QCOMPARE(answer.status, 200);
        QVERIFY(answer.body.startsWith("hello"));
        QVERIFY(answer.body.size() < 11);
        QVERIFY(client.waitClosed());
    }

    // The request sent upstream is expected to be built from the registration, not copied from the
    // receiver. It keeps the encoded path and query, sets Host from the URL and asks for identity
    // encoding and close. It forwards only Range from the receiver.
    void requestsUpstreamAreMinimalAndOneShot()
    {
        ScriptedUpstream upstream(
            "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 2-3/4\r\nContent-Length: 2\r\n\r\naC");
        QUrl address = upstream.url(QStringLiteral("/media/a%20b"));
        address.setQuery(QStringLiteral("id=7&f=flac"));

        // The registered headers include a Host override, "evil", which must not reach the
        // upstream. The receiver's Cookie must not either.
        const RawAnswer answer = fetch(m_proxy->registerStream(address, {{"X-Client", "calyra"}, {"Host", "evil"}}),
                                       "GET", {{"Range", "bytes=2-"}, {"Cookie", "receiver=1"}});

        QCOMPARE(answer.status, 206);
        QCOMPARE(answer.body, QByteArray("aC"));
        QCOMPARE(answer.header("Content-Range"), QByteArray("bytes 2-3/4"));
        const QByteArray sent = upstream.requests.value(0);
        QVERIFY2(sent.startsWith("GET /media/a%20b?id=7&f=flac HTTP/1.1\r\n"), sent.constData());
        QVERIFY(sent.contains("\r\nHost: 127.0.0.1:" + QByteArray::number(address.port()) + "\r\n"));
        QVERIFY(sent.contains("\r\nRange: bytes=2-\r\n"));
        QVERIFY(sent.contains("\r\nAccept-Encoding: identity\r\n"));
        QVERIFY(sent.contains("\r\nConnection: close\r\n"));
        QVERIFY(sent.contains("\r\nX-Client: calyra\r\n"));
        QVERIFY(!sent.contains("evil"));
        // What the receiver sends is not the upstream's business.
        QVERIFY(!sent.contains("Cookie"));
    }

    void httpsUpstreamsAreVerified_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::newRow("trusted authority") << true;
        QTest::newRow("unknown authority") << false;
    }
    // Without the loopback certificate in its CA list, the proxy's handshake fails and the
    // receiver gets 502. Because ScriptedUpstream only sees sockets after a completed handshake,
    // zero recorded requests shows that nothing was sent.
    void httpsUpstreamsAreVerified()
    {
        QFETCH(bool, trusted);
        QVERIFY2(!loopbackIdentity().certificate.isNull(), "openssl could not make a certificate");
        ScriptedUpstream upstream("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nfLaC", true);
        const QString origin = originOf(upstream.url());
        // Replaces the proxy from init() with one whose origin is the TLS upstream, so the bearer
        // is due to that upstream once it is trusted.
        m_proxy = std::make_unique<CastHttpProxy>([origin] { return origin; });
        if (trusted) {
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            tls.addCaCertificate(loopbackIdentity().certificate);
            m_proxy->setUpstreamTls(tls);
        }
        QVERIFY(m_proxy->listen(kProxyAddress));

        const RawAnswer answer = fetch(m_proxy->registerStream(upstream.url(), kHeaders));

        QCOMPARE(answer.status, trusted ? 200 : 502);
        QCOMPARE(answer.body, trusted ? QByteArray("fLaC") : QByteArray());
        // Nothing, the bearer above all, goes to a server that could not prove who it is.
        QCOMPARE(upstream.requests.size(), trusted ? 1 : 0);
        if (trusted)
            QVERIFY(upstream.requests[0].contains("Authorization: Bearer " + kToken));
    }

    void redirectsOnlyToHttp_data()
    {
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<int>("status");
        // A relative Location is resolved against the upstream URL, so "/stream" reaches the
        // configured server's stream. The other schemes and a redirect without a Location become
        // 502.
        QTest::newRow("relative") << QByteArray("/stream") << 200;
        QTest::newRow("file") << QByteArray("file:///etc/passwd") << 502;
        QTest::newRow("ftp") << QByteArray("ftp://127.0.0.1/x") << 502;
        QTest::newRow("no location") << QByteArray() << 502;
    }
    void redirectsOnlyToHttp()
    {
        QFETCH(QByteArray, location);
        QFETCH(int, status);
        FakeResponse moved = FakeResponse::status(302);
        if (!location.isEmpty())
            moved = moved.withHeader("Location", location);
        m_server->on("GET", "/moved", moved);

        const RawAnswer answer = fetch(m_proxy->registerStream(QUrl(m_server->url("/moved")), kHeaders));

        QCOMPARE(answer.status, status);
        verifyCors(answer);
        QVERIFY(!answer.has("Location"));
    }

    // Covers a master playlist with a URI attribute and a variant line, and a media playlist with
    // relative, root-relative and absolute entries, the last one pointing at the other host. Every
    // address must be rewritten to a proxy URL that resolves against the playlist's own location.
    void hlsPlaylistsAreServedWithTheirAddressesProxied()
    {
        const QByteArray master = "#EXTM3U\n"
                                  "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"a\",NAME=\"main\",URI=\"a/alt.m3u8\"\n"
                                  "#EXT-X-STREAM-INF:BANDWIDTH=128000,AUDIO=\"a\"\n"
                                  "a/media.m3u8?v=1\n";
        const QByteArray media =
            "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\nseg0.ts\n#EXTINF:10,\n/hls/a/seg1.ts\n#EXTINF:10,\n"
            + m_otherHost->url("/stream").toLatin1() + "\n#EXT-X-ENDLIST\n";
        m_server->on("GET", "/hls/master.m3u8", FakeResponse::text(master, 200, "application/vnd.apple.mpegurl"));
        m_server->on("GET", "/hls/a/media.m3u8", FakeResponse::text(media, 200, "application/vnd.apple.mpegurl"));
        m_server->on("GET", "/hls/a/alt.m3u8", FakeResponse::text("#EXTM3U\n", 200, "application/vnd.apple.mpegurl"));
        m_server->on("GET", "/hls/a/seg0.ts", FakeResponse::text("segment 0", 200, "video/mp2t"));
        m_server->on("GET", "/hls/a/seg1.ts", FakeResponse::text("segment 1", 200, "video/mp2t"));
        const QUrl masterUrl = m_proxy->registerPlaylist(QUrl(m_server->url("/hls/master.m3u8")), kHeaders);
        const QByteArray proxyBase = "http://127.0.0.1:" + QByteArray::number(m_proxy->port()) + '/';
        // Collects each URI="..." value and each non-comment, non-empty line. For a line ending in
        // URI="a/alt.m3u8", mid starts after the opening quote and stops at the closing quote,
        // giving a/alt.m3u8.
        const auto addresses = [&](const QByteArray &text) {
            QList<QByteArray> found;
            for (const QByteArray &line : text.split('\n')) {
                const qsizetype uri = line.indexOf("URI=\"");
                if (uri >= 0)
                    found.append(line.mid(uri + 5, line.indexOf('"', uri + 5) - uri - 5));
                else if (!line.isEmpty() && !line.startsWith('#'))
                    found.append(line);
            }
            return found;
        };

        // The receiver's Range is expected to be dropped for playlists: the upstream sees none and
        // the answer is a whole 200.
        const RawAnswer top = fetch(masterUrl, "GET", {{"Range", "bytes=10-"}});

        QCOMPARE(top.status, 200);
        verifyCors(top);
        QCOMPARE(top.header("Content-Type"), QByteArray("application/vnd.apple.mpegurl"));
        QCOMPARE(top.header("Content-Length"), QByteArray::number(top.body.size()));
        // The Content-Length check above shows that the length is that of the rewritten text, not
        // the upstream's.
        QCOMPARE(m_server->lastRequest().header("Range"), QByteArray());
        const QList<QByteArray> variants = addresses(top.body);
        QCOMPARE(variants.size(), 2);
        for (const QByteArray &variant : variants)
            QVERIFY2(variant.startsWith(proxyBase), variant.constData());
        // Entries come back in file order: the URI attribute of the alternate list first, then the
        // variant line.
        QCOMPARE(fetch(QUrl(QString::fromLatin1(variants[0]))).body, QByteArray("#EXTM3U\n"));
        // Fetched again (as live playlists are), the same addresses come back.
        QCOMPARE(fetch(masterUrl).body, top.body);

        // The variant's query "v=1" must survive the rewriting, as the upstream's recorded query
        // shows.
        const RawAnswer list = fetch(QUrl(QString::fromLatin1(variants[1])));
        QCOMPARE(list.status, 200);
        QCOMPARE(m_server->lastRequest().query.queryItemValue(QStringLiteral("v")), QStringLiteral("1"));
        const QList<QByteArray> segments = addresses(list.body);
        // seg0.ts resolves against /hls/a/, /hls/a/seg1.ts is root-relative, and the third entry
        // leads to the other host's full-size stream.
        QCOMPARE(segments.size(), 3);
        QCOMPARE(fetch(QUrl(QString::fromLatin1(segments[0]))).body, QByteArray("segment 0"));
        QCOMPARE(fetch(QUrl(QString::fromLatin1(segments[1]))).body, QByteArray("segment 1"));
        QVERIFY(fetch(QUrl(QString::fromLatin1(segments[2]))).body == kData);
        // Everything fetched from the configured origin through rewritten addresses carries the
        // bearer and X-Client.
        for (const RecordedRequest &received : m_server->requests()) {
            QCOMPARE(received.bearerToken(), kToken);
            QCOMPARE(received.header("X-Client"), QByteArray("calyra"));
        }
        // The cross-origin entry reaches the other host with neither header.
        const RecordedRequest elsewhere = m_otherHost->lastRequest();
        QCOMPARE(elsewhere.path, QStringLiteral("/stream"));
        QVERIFY(!elsewhere.hasHeader("Authorization"));
        QVERIFY(!elsewhere.hasHeader("X-Client"));

        m_proxy->clearRegistrations();
        // Addresses derived from a playlist are cleared along with the registrations themselves.
        QCOMPARE(fetch(QUrl(QString::fromLatin1(segments[0]))).status, 404);
    }

    void aPlaylistThatNeverEndsIsAnAnswerTimeOut()
    {
        // The playlist body never finishes. The test expects no partial playlist to be passed on:
        // after the clock passes 16 seconds the receiver gets a 504 with an empty body.
        m_server->on("GET", "/live.m3u8",
                     FakeResponse::text("#EXTM3U\n" + QByteArray(4096, '#'), 200, "application/vnd.apple.mpegurl")
                         .withFault(FakeResponse::Fault::NeverFinishBody));
        RawClient client;
        QVERIFY(client.connectTo(kProxyAddress, m_proxy->port()));
        client.send(
            request("GET", m_proxy->registerPlaylist(QUrl(m_server->url("/live.m3u8")), kHeaders).path().toLatin1()));
        QTRY_COMPARE(m_server->count("GET", "/live.m3u8"), 1);
        using namespace std::chrono_literals;
        Clock::advance(16s);

        const RawAnswer answer = client.answer();

        QCOMPARE(answer.status, 504);
        verifyCors(answer);
        QVERIFY(answer.body.isEmpty());
    }

    // All six requests are sent before any answer is read, so the transfers overlap. Each receiver
    // must still get its own exact tail as a 206.
    void concurrentReceiversGetTheirOwnRanges()
    {
        const QUrl url = m_proxy->registerStream(QUrl(m_server->url("/stream")), kHeaders);
        // The last start, 716790, asks for only the final 10 bytes.
        const QList<qint64> starts = {0, 1, 65536, 200000, 512 * 1024, kData.size() - 10};
        std::vector<std::unique_ptr<RawClient>> clients;
        for (qint64 start : starts) {
            clients.push_back(std::make_unique<RawClient>());
            QVERIFY(clients.back()->connectTo(kProxyAddress, m_proxy->port()));
            clients.back()->send(
                request("GET", url.path().toLatin1(), {{"Range", "bytes=" + QByteArray::number(start) + '-'}}));
        }
        // Answers are read in send order. Each client has its own socket, so a slow earlier read
        // does not lose a later client's bytes.
        for (qsizetype i = 0; i < starts.size(); ++i) {
            const RawAnswer answer = clients[i]->answer();
            QCOMPARE(answer.status, 206);
            QVERIFY2(answer.body == kData.mid(starts[i]), qPrintable(QString::number(starts[i])));
        }
    }
};

CALYRA_TEST_GUILESS_MAIN(CastHttpProxyTest)
#include "tst_cast_http_proxy.moc"
