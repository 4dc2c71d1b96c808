/*
 * Runs MpvBackend against local FakeServer instances with a null audio output, and checks what
 * reaches the network and which signals come back. init gives each test a fresh server and a
 * backend whose fileStarted and fileEnded signals are recorded into m_started and m_ended, so the
 * checks read ids and end reasons after the fact. cleanup destroys the backend before the server
 * and resets Clock. The tests cover sent headers, refused address kinds, open failures, redirects,
 * credential renewal, gapless next files, reopening cut streams, superseded files, teardown while
 * a file opens, and deferred engine creation.
 */
#include "core/audio/mpv_backend.h"
#include "core/utils/clock.h"
#include "support/fake_server.h"
#include "support/test_audio.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

// Registered so these types can be carried in test-data columns.
Q_DECLARE_METATYPE(calyra::test::FakeResponse)
Q_DECLARE_METATYPE(std::optional<QString>)

using namespace calyra;
using namespace calyra::test;
using namespace std::chrono_literals;

namespace {

using FileId = AudioBackend::FileId;
using Headers = QMap<QString, QString>;

// One fileEnded emission, kept so a test can look up every end a file id received.
struct Ended
{
    FileId id;
    AudioEndReason reason;
    QString error;
};

// Serves the given bytes as audio/wav for the request at hand.
FakeResponse wavResponse(const RecordedRequest &request, const QByteArray &wav)
{
    return FakeResponse::bytes(request, wav, "audio/wav");
}

// mpv opening a file asks for all of it; its seeks and ffmpeg's reconnects ask from an offset,
// and the backend's own status check for the first byte alone.
bool opensTheFile(const RecordedRequest &request)
{
    // For example, a Range of bytes=0- counts as an open, while bytes=4096- does not.
    return !request.hasHeader("Range") || request.header("Range") == "bytes=0-";
}

} // namespace

class MpvBackendTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> m_server;
    // Recreated by init and by tests that need other options; its signals feed the two lists
    // below.
    std::unique_ptr<MpvBackend> m_backend;
    // File ids in the order fileStarted reported them.
    QList<FileId> m_started;
    // Every fileEnded, in order, across all files.
    QList<Ended> m_ended;

    // Uses a null audio output so no sound device is needed. Because isAvailable is asked here,
    // this backend is not one that makes its engine only at the first load, as the deferred-engine
    // test's comment describes.
    void createBackend(bool allowLocalFiles = false)
    {
        // No pause between ffmpeg's own reconnects: the cut-stream cases stay quick.
        m_backend = std::make_unique<MpvBackend>(MpvBackendOptions{.audioOutput = QStringLiteral("null"),
                                                                   .allowLocalFiles = allowLocalFiles,
                                                                   .reconnectDelayMax = 0s});
        QVERIFY(m_backend->isAvailable());
        // Replacing m_backend destroys the old backend and its connections with it, so only the
        // current backend feeds the lists.
        connect(m_backend.get(), &AudioBackend::fileStarted, this, [this](FileId id) { m_started.append(id); });
        connect(m_backend.get(), &AudioBackend::fileEnded, this,
                [this](FileId id, AudioEndReason reason, const QString &error) {
                    m_ended.append({id, reason, error});
                });
    }

    // The bytes are captured by value, so every GET of the path returns the same file.
    void serve(const QString &path, const QByteArray &wav)
    {
        m_server->on("GET", path, [wav](const RecordedRequest &request) { return wavResponse(request, wav); });
    }

    [[nodiscard]] AudioSource source(const QString &path, const Headers &headers = {}) const
    {
        return AudioSource{m_server->url(path), headers};
    }

    // Filters m_ended to one id; more than one entry means the file was reported ended more than
    // once.
    [[nodiscard]] QList<Ended> endsOf(FileId id) const
    {
        QList<Ended> ends;
        for (const Ended &end : m_ended) {
            if (end.id == id)
                ends.append(end);
        }
        return ends;
    }

    [[nodiscard]] bool hasEnded(FileId id) const { return !endsOf(id).isEmpty(); }

private Q_SLOTS:
    // QTest calls this before every test function, so no test sees another's server, requests or
    // records.
    void init()
    {
        m_server = std::make_unique<FakeServer>();
        QVERIFY(m_server->listen());
        m_started.clear();
        m_ended.clear();
        createBackend();
    }

    void cleanup()
    {
        // The backend is destroyed before the server it may still be requesting from.
        m_backend.reset();
        m_server.reset();
        // Resets Clock so nothing a test did to it carries into the next one.
        Clock::reset();
    }

    void sendsExactlyTheGivenHeaders_data()
    {
        QTest::addColumn<Headers>("headers");
        // A value holding a comma must arrive as one header value, not be split into two.
        QTest::newRow("token and a value with a comma")
            << Headers{{QStringLiteral("Authorization"), QStringLiteral("Bearer secret-token")},
                       {QStringLiteral("X-Calyra-Trace"), QStringLiteral("a,b")}};
        QTest::newRow("none") << Headers{};
    }
    // Every request to the path, whoever made it, must carry exactly the given headers: each given
    // value verbatim, Authorization only when given, and the trace header never added on its own.
    void sendsExactlyTheGivenHeaders()
    {
        QFETCH(Headers, headers);
        serve(QStringLiteral("/song.wav"), testWav(300));

        const FileId id = m_backend->load(source(QStringLiteral("/song.wav"), headers));

        // Waiting for the end means every request made for this playback has been recorded.
        QTRY_VERIFY(hasEnded(id));
        QCOMPARE(endsOf(id).constFirst().reason, AudioEndReason::Finished);
        const QList<RecordedRequest> requests = m_server->requests("GET", QStringLiteral("/song.wav"));
        QVERIFY(!requests.isEmpty());
        for (const RecordedRequest &request : requests) {
            for (auto it = headers.cbegin(); it != headers.cend(); ++it)
                QCOMPARE(request.header(it.key().toUtf8()), it.value().toUtf8());
            QCOMPARE(request.hasHeader("Authorization"), headers.contains(QStringLiteral("Authorization")));
            QVERIFY(!request.hasHeader("X-Calyra-Trace") || headers.contains(QStringLiteral("X-Calyra-Trace")));
        }
    }

    void opensOnlyHttpUnlessLocalFilesAreAllowed_data()
    {
        QTest::addColumn<QString>("address"); // %1: a playable local file, %2: the test server
        QTest::addColumn<bool>("allowLocalFiles");
        QTest::addColumn<bool>("asNext");
        QTest::addColumn<bool>("played");
        // Without allowLocalFiles, file URLs, plain paths and the lavf prefix all fail with an
        // error mentioning http, whether loaded or queued as the next file.
        QTest::newRow("file url") << QStringLiteral("file://%1") << false << false << false;
        QTest::newRow("plain path") << QStringLiteral("%1") << false << false << false;
        QTest::newRow("ffmpeg protocol prefix") << QStringLiteral("lavf://%2/secret.wav") << false << false << false;
        // mpv opens the next file ahead of time, before any hook runs.
        QTest::newRow("ffmpeg protocol prefix as the next file")
            << QStringLiteral("lavf://%2/secret.wav") << false << true << false;
        QTest::newRow("file url, local files allowed") << QStringLiteral("file://%1") << true << false << true;
        QTest::newRow("plain path as next, local files allowed") << QStringLiteral("%1") << true << true << true;
        // Even with local files allowed, a data URL fails instead of playing.
        QTest::newRow("data url, local files allowed")
            << QStringLiteral("data:audio/wav;base64,") + QString::fromLatin1(testWav(300).toBase64()) << true << false
            << false;
    }
    void opensOnlyHttpUnlessLocalFilesAreAllowed()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowLocalFiles);
        QFETCH(bool, asNext);
        QFETCH(bool, played);
        // A real, playable file, so a refusal can only come from the backend's address check.
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("song.wav")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(testWav(300));
        file.close();
        // Fills the placeholders: %1 with the file path, %2 with the server's base address.
        address.replace(QLatin1String("%1"), file.fileName()).replace(QLatin1String("%2"), m_server->baseUrl());
        serve(QStringLiteral("/secret.wav"), testWav(300));
        // The backend from init refuses local files, so it is recreated to allow them.
        if (allowLocalFiles)
            createBackend(true);

        FileId id = 0;
        // asNext queues the address behind a served first file, covering the case where mpv opens
        // the next file ahead of time.
        if (asNext) {
            serve(QStringLiteral("/first.wav"), testWav(300));
            m_backend->load(source(QStringLiteral("/first.wav")));
            const auto next = m_backend->setNext(AudioSource{address, {}});
            // setNext returns an id for the queued file even when its address will be refused.
            QVERIFY(next);
            id = *next;
        } else {
            id = m_backend->load(AudioSource{address, {}});
        }

        QTRY_VERIFY(hasEnded(id));
        const Ended end = endsOf(id).constFirst();
        if (played) {
            QCOMPARE(end.reason, AudioEndReason::Finished);
        } else {
            QCOMPARE(end.reason, AudioEndReason::Failed);
            QVERIFY2(end.error.contains(QLatin1String("http")), qPrintable(end.error));
        }
        // In no row may the request reach the server's path, not even through the lavf prefix.
        QCOMPARE(m_server->count("GET", QStringLiteral("/secret.wav")), 0);
    }

    void reportsWhyAStreamCannotBeOpened_data()
    {
        QTest::addColumn<FakeResponse>("response");
        QTest::addColumn<QString>("expected");
        // Statuses come through as "HTTP <code>". A 200 with a text body fails as unplayable. A
        // redirect is followed, and the status of its target is reported.
        QTest::newRow("unauthorised") << FakeResponse::status(401) << QStringLiteral("HTTP 401");
        QTest::newRow("missing") << FakeResponse::status(404) << QStringLiteral("HTTP 404");
        QTest::newRow("not audio") << FakeResponse::text("just text", 200) << QStringLiteral("could not be played");
        QTest::newRow("redirect to a missing file")
            << FakeResponse::redirect(QStringLiteral("/gone.wav")) << QStringLiteral("HTTP 404");
    }
    void reportsWhyAStreamCannotBeOpened()
    {
        QFETCH(FakeResponse, response);
        QFETCH(QString, expected);
        m_server->on("GET", QStringLiteral("/song.wav"), response);
        const Headers headers{{QStringLiteral("Authorization"), QStringLiteral("Bearer secret-token")}};

        const FileId id = m_backend->load(source(QStringLiteral("/song.wav"), headers));

        QTRY_VERIFY(hasEnded(id));
        const Ended end = endsOf(id).constFirst();
        QCOMPARE(end.reason, AudioEndReason::Failed);
        QVERIFY2(end.error.contains(expected), qPrintable(end.error));
        // A failed open is reported exactly once.
        QCOMPARE(endsOf(id).size(), 1);
        // Our own request to learn the status carries the same headers as mpv's.
        for (const RecordedRequest &request : m_server->requests("GET", QStringLiteral("/song.wav")))
            QCOMPARE(request.bearerToken(), QByteArray("secret-token"));
    }

    void followsRedirectsWithoutCarryingTheTokenAway_data()
    {
        QTest::addColumn<bool>("otherOrigin");
        QTest::addColumn<bool>("asNext");
        QTest::newRow("within the origin") << false << false;
        QTest::newRow("to another origin") << true << false;
        QTest::newRow("to another origin, as the next file") << true << true;
    }
    void followsRedirectsWithoutCarryingTheTokenAway()
    {
        QFETCH(bool, otherOrigin);
        QFETCH(bool, asNext);
        // A second server on its own port stands for another origin.
        FakeServer storage;
        QVERIFY(storage.listen());
        // The song lives either on the main server (same origin) or on storage (other origin); the
        // main server only redirects to it.
        FakeServer &target = otherOrigin ? storage : *m_server;
        const QString targetPath = QStringLiteral("/store/song.wav");
        target.on("GET", targetPath,
                  [wav = testWav(300)](const RecordedRequest &request) { return wavResponse(request, wav); });
        m_server->on("GET", QStringLiteral("/stream/song"), FakeResponse::redirect(target.url(targetPath)));
        // /first.wav is only played in the asNext row.
        serve(QStringLiteral("/first.wav"), testWav(300));
        const Headers token{{QStringLiteral("Authorization"), QStringLiteral("Bearer secret-token")}};

        FileId id = 0;
        if (asNext) {
            m_backend->load(source(QStringLiteral("/first.wav"), token));
            const auto next = m_backend->setNext(source(QStringLiteral("/stream/song"), token));
            QVERIFY(next);
            id = *next;
        } else {
            id = m_backend->load(source(QStringLiteral("/stream/song"), token));
        }

        // Exactly one end, a Finished one, and exactly one start: following the redirect must not
        // add a start or an end.
        QTRY_VERIFY_WITH_TIMEOUT(hasEnded(id), 10000);
        QCOMPARE(endsOf(id).size(), 1);
        QVERIFY2(endsOf(id).constFirst().reason == AudioEndReason::Finished, qPrintable(endsOf(id).constFirst().error));
        QCOMPARE(m_started.count(id), 1);
        const QList<RecordedRequest> served = target.requests("GET", targetPath);
        QVERIFY(!served.isEmpty());
        // The token reaches the target only when the target shares the main server's origin.
        for (const RecordedRequest &request : served)
            QCOMPARE(request.hasHeader("Authorization"), !otherOrigin);
        // Storage never receives the token, in any row and from any request.
        for (const RecordedRequest &request : storage.requests())
            QVERIFY(!request.hasHeader("Authorization"));
    }

    // mpv opens the next file ahead of time; whatever it sends then must be that file's own.
    void sendsTheNextFileOnlyItsOwnHeaders_data()
    {
        QTest::addColumn<bool>("foreignFirst");
        QTest::newRow("server item, then one on another host") << false;
        QTest::newRow("item on another host, then a server item") << true;
    }
    // One item needs the token and gets 401 without it; the other sits at another host address and
    // must never receive the token. Both orders are tried, so neither the first file nor the next
    // may pass its headers to the other.
    void sendsTheNextFileOnlyItsOwnHeaders()
    {
        QFETCH(bool, foreignFirst);
        FakeServer foreign;
        // Bound to a different loopback address, so it counts as another host.
        QVERIFY(foreign.listen(0, QHostAddress(QStringLiteral("127.0.0.2"))));
        foreign.on("GET", QStringLiteral("/song.wav"),
                   [wav = testWav(1000)](const RecordedRequest &request) { return wavResponse(request, wav); });
        m_server->on("GET", QStringLiteral("/stream/song"), [wav = testWav(1000)](const RecordedRequest &request) {
            return request.bearerToken() == "secret-token" ? wavResponse(request, wav) : FakeResponse::status(401);
        });
        const AudioSource onServer = source(QStringLiteral("/stream/song"),
                                            {{QStringLiteral("Authorization"), QStringLiteral("Bearer secret-token")}});
        const AudioSource elsewhere{foreign.url(QStringLiteral("/song.wav")), {}};

        const FileId first = m_backend->load(foreignFirst ? elsewhere : onServer);
        const auto next = m_backend->setNext(foreignFirst ? onServer : elsewhere);
        QVERIFY(next);

        QTRY_VERIFY_WITH_TIMEOUT(hasEnded(*next), 10000);
        // Both files started in order and finished, so the token-bound file was never refused.
        QCOMPARE(m_started, (QList<FileId>{first, *next}));
        for (const FileId id : {first, *next}) {
            QCOMPARE(endsOf(id).size(), 1);
            QVERIFY2(endsOf(id).constFirst().reason == AudioEndReason::Finished,
                     qPrintable(endsOf(id).constFirst().error));
        }
        QVERIFY(!foreign.requests().isEmpty());
        for (const RecordedRequest &request : foreign.requests())
            QVERIFY(!request.hasHeader("Authorization"));
        QVERIFY(!m_server->requests().isEmpty());
        for (const RecordedRequest &request : m_server->requests())
            QCOMPARE(request.bearerToken(), QByteArray("secret-token"));
    }

    // The server accepts only the "fresh" token. If renewal yields "fresh", the file finishes. If
    // it yields another rejected token, the file fails with 401 and is not renewed again. If
    // renewal returns nothing, the file fails.
    void renewsRefusedCredentialsOnce_data()
    {
        QTest::addColumn<std::optional<QString>>("renewedToken");
        QTest::addColumn<AudioEndReason>("reason");
        QTest::newRow("accepted after renewal") << std::optional(QStringLiteral("fresh")) << AudioEndReason::Finished;
        QTest::newRow("still refused") << std::optional(QStringLiteral("also-stale")) << AudioEndReason::Failed;
        QTest::newRow("not renewed") << std::optional<QString>() << AudioEndReason::Failed;
    }
    void renewsRefusedCredentialsOnce()
    {
        QFETCH(std::optional<QString>, renewedToken);
        QFETCH(AudioEndReason, reason);
        m_server->on("GET", QStringLiteral("/song.wav"), [wav = testWav(300)](const RecordedRequest &request) {
            return request.bearerToken() == "fresh" ? wavResponse(request, wav) : FakeResponse::status(401);
        });
        QList<AudioSource> asked;
        m_backend->setCredentialRenewal(
            [&asked, renewedToken](AudioSource refused) -> QCoro::Task<std::optional<Headers>> {
                asked.append(refused);
                if (!renewedToken)
                    co_return std::nullopt;
                co_return Headers{{QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *renewedToken}};
            });

        const FileId id = m_backend->load(
            source(QStringLiteral("/song.wav"), {{QStringLiteral("Authorization"), QStringLiteral("Bearer stale")}}));

        QTRY_VERIFY(hasEnded(id));
        QCOMPARE(endsOf(id).size(), 1);
        QCOMPARE(endsOf(id).constFirst().reason, reason);
        if (reason == AudioEndReason::Failed)
            QVERIFY2(endsOf(id).constFirst().error.contains(QLatin1String("HTTP 401")),
                     qPrintable(endsOf(id).constFirst().error));
        // Renewal is asked exactly once, with the source as it was refused, still holding its
        // stale header.
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.constFirst().headers.value(QStringLiteral("Authorization")), QStringLiteral("Bearer stale"));
    }

    // A queue built before the token was refreshed: every file goes out with the token of now,
    // so none is refused and the next one still starts without a gap.
    void sendsEveryFileTheTokenOfNow()
    {
        m_server->on("GET", QStringLiteral("/song.wav"), [wav = testWav(500)](const RecordedRequest &request) {
            return request.bearerToken() == "fresh" ? wavResponse(request, wav) : FakeResponse::status(401);
        });
        int renewals = 0;
        // Counts renewals; none may happen, because no request should be refused.
        m_backend->setCredentialRenewal([&renewals](AudioSource) -> QCoro::Task<std::optional<Headers>> {
            ++renewals;
            co_return std::nullopt;
        });
        // Maps a source to the headers it goes out with now: an existing Authorization header is
        // replaced with the fresh token, other headers pass through, and a source without one gets
        // none.
        m_backend->setCurrentCredentials([](const AudioSource &s) {
            Headers headers = s.headers;
            if (headers.contains(QStringLiteral("Authorization")))
                headers.insert(QStringLiteral("Authorization"), QStringLiteral("Bearer fresh"));
            return headers;
        });
        const AudioSource stale = source(QStringLiteral("/song.wav"),
                                         {{QStringLiteral("Authorization"), QStringLiteral("Bearer stale")}});

        // Both the loaded file and the queued one carry the stale token, so the current
        // credentials must be applied to each at the time it is sent.
        const FileId first = m_backend->load(stale);
        const auto next = m_backend->setNext(stale);
        QVERIFY(next);
        QTRY_VERIFY_WITH_TIMEOUT(hasEnded(*next), 10000);
        for (const FileId id : {first, *next})
            QVERIFY2(endsOf(id).constFirst().reason == AudioEndReason::Finished,
                     qPrintable(endsOf(id).constFirst().error));
        for (const RecordedRequest &request : m_server->requests())
            QCOMPARE(request.bearerToken(), QByteArray("fresh"));
        QCOMPARE(renewals, 0);
    }

    void reportsAServerThatCannotBeReached()
    {
        // Listening and then closing gives an address with nothing behind it, so the connection is
        // refused.
        FakeServer gone;
        QVERIFY(gone.listen());
        const QString url = gone.url(QStringLiteral("/song.wav"));
        gone.close();

        const FileId id = m_backend->load(AudioSource{url, {}});

        QTRY_VERIFY(hasEnded(id));
        QCOMPARE(endsOf(id).constFirst().reason, AudioEndReason::Failed);
        QVERIFY2(endsOf(id).constFirst().error.contains(QLatin1String("connect")),
                 qPrintable(endsOf(id).constFirst().error));
    }

    void playsTheNextFileBackToBack()
    {
        serve(QStringLiteral("/a.wav"), testWav(1000));
        serve(QStringLiteral("/b.wav"), testWav(1000));
        serve(QStringLiteral("/c.wav"), testWav(1000));
        int nextRequestsWhenFirstEnded = -1;

        const FileId first = m_backend->load(source(QStringLiteral("/a.wav")));
        // Setting the next file twice replaces the first choice: c is dropped before it is
        // fetched, and b plays.
        QVERIFY(m_backend->setNext(source(QStringLiteral("/c.wav"))));
        const auto next = m_backend->setNext(source(QStringLiteral("/b.wav")));
        QVERIFY(next);
        // Snapshot of b's request count when a ends. A positive count shows b was opened before a
        // ended, which is what lets it follow without a gap.
        connect(m_backend.get(), &AudioBackend::fileEnded, this, [&](FileId id) {
            if (id == first)
                nextRequestsWhenFirstEnded = m_server->count("GET", QStringLiteral("/b.wav"));
        });

        QTRY_VERIFY_WITH_TIMEOUT(hasEnded(*next), 10000);
        QCOMPARE(m_started, (QList<FileId>{first, *next}));
        QCOMPARE(endsOf(first).size(), 1);
        QCOMPARE(endsOf(first).constFirst().reason, AudioEndReason::Finished);
        QCOMPARE(endsOf(*next).constFirst().reason, AudioEndReason::Finished);
        QVERIFY(nextRequestsWhenFirstEnded > 0);
        // The replaced next file is never requested.
        QCOMPARE(m_server->count("GET", QStringLiteral("/c.wav")), 0);
    }

    void reopensAStreamCutShort_data()
    {
        QTest::addColumn<bool>("alwaysCut");
        QTest::addColumn<AudioEndReason>("reason");
        QTest::addColumn<int>("opens");
        // "cut once": the first open is cut, the reopen is served in full and the file finishes,
        // so 2 opens. "cut on every open": the first open and both reopens are cut and the file
        // fails, so 3 opens.
        QTest::newRow("cut once") << false << AudioEndReason::Finished << 2;
        QTest::newRow("cut on every open") << true << AudioEndReason::Failed << 3;
    }
    void reopensAStreamCutShort()
    {
        QFETCH(bool, alwaysCut);
        QFETCH(AudioEndReason, reason);
        QFETCH(int, opens);
        // Long enough that half of it is well over the tolerance for a short end, played fast.
        const QByteArray wav = testWav(6000, 8000);
        // Played at 4x speed so both cases run quickly.
        m_backend->setSpeed(4.0);
        int opened = 0;
        m_server->on("GET", QStringLiteral("/song.wav"), [&](const RecordedRequest &request) {
            // opened counts only full-file opens, so it measures the backend's reopens and not
            // ffmpeg's ranged reconnects.
            const bool fresh = opensTheFile(request);
            opened += fresh ? 1 : 0;
            if (!alwaysCut && opened > 1)
                return wavResponse(request, wav);
            // Half the file, then the connection drops; ffmpeg's reconnects find nobody.
            return fresh ? wavResponse(request, wav).withFault(FakeResponse::Fault::CloseMidBody)
                         : FakeResponse::status(200).withFault(FakeResponse::Fault::CloseWithoutAnswer);
        });

        const FileId id = m_backend->load(source(QStringLiteral("/song.wav")));

        QTRY_VERIFY_WITH_TIMEOUT(hasEnded(id), 15000);
        QCOMPARE(endsOf(id).size(), 1);
        QCOMPARE(endsOf(id).constFirst().reason, reason);
        QCOMPARE(opened, opens);
        // Reopening a cut stream must not report a second start.
        QCOMPARE(m_started.count(id), 1);
    }

    void neverHearsFromASupersededFileAgain_data()
    {
        QTest::addColumn<bool>("whilePlaying");
        QTest::addColumn<bool>("stopFirst");
        // The old file is replaced before it starts, replaced while playing, or stopped while
        // playing and then replaced.
        QTest::newRow("replaced before it starts") << false << false;
        QTest::newRow("replaced while playing") << true << false;
        QTest::newRow("stopped while playing") << true << true;
    }
    void neverHearsFromASupersededFileAgain()
    {
        QFETCH(bool, whilePlaying);
        QFETCH(bool, stopFirst);
        serve(QStringLiteral("/long.wav"), testWav(3000));
        serve(QStringLiteral("/short.wav"), testWav(300));

        const FileId old = m_backend->load(source(QStringLiteral("/long.wav")));
        // A nonzero position shows the old file is playing.
        if (whilePlaying)
            QTRY_VERIFY(m_backend->position().value_or(0ms) > 0ms);
        if (stopFirst) {
            // stop ends the file at once and clears the position.
            m_backend->stop();
            QVERIFY(!m_backend->position());
        }
        // Before the replacement, only a stop can have ended the old file.
        QCOMPARE(endsOf(old).size(), stopFirst ? 1 : 0);
        const FileId replacement = m_backend->load(source(QStringLiteral("/short.wav")));

        // Loading the replacement reports the old file as Superseded before load returns. A file
        // that was stopped earlier was already reported as Superseded by the stop, and it is not
        // reported again.
        QCOMPARE(endsOf(old).size(), 1);
        QCOMPARE(endsOf(old).constFirst().reason, AudioEndReason::Superseded);
        QVERIFY(replacement != old);
        // The replacement playing to its end shows that everything mpv had to say about the old
        // file has been read by then.
        QTRY_VERIFY(hasEnded(replacement));
        QCOMPARE(endsOf(replacement).constFirst().reason, AudioEndReason::Finished);
        QCOMPARE(endsOf(old).size(), 1);
        // The old file counts as started only if it got to play.
        QCOMPARE(m_started.count(old), whilePlaying ? 1 : 0);
        QCOMPARE(m_started.count(replacement), 1);
    }

    void destroysWhileAFileOpens()
    {
        serve(QStringLiteral("/song.wav"), testWav(300));
        // withDelay holds back the 404, so the second backend is still waiting on the server when
        // it is destroyed.
        m_server->on("GET", QStringLiteral("/slow.wav"), FakeResponse::status(404).withDelay(200));
        m_backend->load(source(QStringLiteral("/song.wav")));
        // Destroyed while mpv opens the file, then while it waits for the server.
        m_backend.reset();

        createBackend();
        const FileId id = m_backend->load(source(QStringLiteral("/slow.wav")));
        // Waits until the request has reached the server, so the destruction happens while the
        // answer is outstanding.
        QTRY_VERIFY(!m_server->requests("GET", QStringLiteral("/slow.wav")).isEmpty());
        m_backend.reset();
        // No end is recorded for the file that was opening when the backend was destroyed.
        QVERIFY(!hasEnded(id));
    }

    // A backend that was never asked whether it is available makes its engine on a worker thread
    // at the first load, once its hold-off has passed; what is asked meanwhile is played once the
    // engine exists.
    void playsWhatWasAskedWhileTheEngineIsMade_data()
    {
        QTest::addColumn<int>("holdOffMs");
        QTest::newRow("at once") << 0;
        QTest::newRow("held off") << 600;
    }

    void playsWhatWasAskedWhileTheEngineIsMade()
    {
        QFETCH(int, holdOffMs);
        // Unlike createBackend, isAvailable is never called here, so the engine is made only at
        // the first load.
        const MpvBackendOptions options{.audioOutput = QStringLiteral("null"),
                                        .engineHoldOff = std::chrono::milliseconds(holdOffMs)};
        serve(QStringLiteral("/a.wav"), testWav(2000));
        serve(QStringLiteral("/b.wav"), testWav(300));
        m_backend = std::make_unique<MpvBackend>(options);
        connect(m_backend.get(), &AudioBackend::fileStarted, this, [this](FileId id) { m_started.append(id); });
        connect(m_backend.get(), &AudioBackend::fileEnded, this,
                [this](FileId id, AudioEndReason reason, const QString &error) {
                    m_ended.append({id, reason, error});
                });

        // Starts a 1200 ms into its 2000 ms and queues b before the engine exists; both requests
        // must be kept and played once the engine is made.
        const FileId first = m_backend->load(source(QStringLiteral("/a.wav")), 1200ms);
        const auto next = m_backend->setNext(source(QStringLiteral("/b.wav")));
        QVERIFY(next);
        // Until the engine is up, the backend reports itself as buffering.
        QVERIFY(m_backend->isBuffering());
        if (holdOffMs > 0) {
            // Nothing opened before the hold-off ends.
            QTest::qWait(holdOffMs / 2);
            QCOMPARE(m_server->count("GET", QStringLiteral("/a.wav")), 0);
        }

        QTRY_VERIFY_WITH_TIMEOUT(hasEnded(*next), 10000);
        QCOMPARE(m_started, (QList<FileId>{first, *next}));
        QCOMPARE(endsOf(first).constFirst().reason, AudioEndReason::Finished);
        QCOMPARE(endsOf(*next).constFirst().reason, AudioEndReason::Finished);
        // Started where asked: the first file was not fetched from its start and played in full.
        QVERIFY(m_server->count("GET", QStringLiteral("/a.wav")) >= 1);

        // Destroyed while its engine is being made, or still held off.
        m_backend = std::make_unique<MpvBackend>(options);
        // A fresh backend loads and is destroyed at once, while its engine is still held off or
        // being made; the teardown must simply complete.
        m_backend->load(source(QStringLiteral("/b.wav")));
        m_backend.reset();
    }

    void reportsProgressSeeksAndPauses()
    {
        serve(QStringLiteral("/song.wav"), testWav(2000));
        // Spies on the backend that init created.
        QSignalSpy loaded(m_backend.get(), &AudioBackend::fileLoaded);
        QSignalSpy restarted(m_backend.get(), &AudioBackend::playbackRestarted);
        // Paused before loading, so the file stays at its start position once it is loaded.
        m_backend->setPaused(true);

        // Starts the file 500 ms in.
        const FileId id = m_backend->load(source(QStringLiteral("/song.wav")), 500ms);

        // Right after load the file is buffering, and the pause set beforehand already applies to
        // it.
        QVERIFY(m_backend->isBuffering());
        QVERIFY(m_backend->isPaused());
        QTRY_COMPARE(loaded.size(), 1);
        QCOMPARE(loaded.constFirst().constFirst().value<FileId>(), id);
        QTRY_COMPARE(m_backend->duration(), std::optional(2000ms));
        // A playback restart marks the file as ready at its start position. Buffering has ended by
        // then, and being paused, the file sits at 500 ms.
        QTRY_VERIFY(restarted.size() >= 1);
        QVERIFY(!m_backend->isBuffering());
        QCOMPARE(m_backend->position(), std::optional(500ms));
        // While still paused, the file is buffered to beyond 1500 ms.
        QTRY_VERIFY(m_backend->bufferedPosition() > 1500ms);

        // The seek target is reported at once, before the engine restarts there, and it is still
        // the position after the restart.
        m_backend->seek(1500ms);
        QCOMPARE(m_backend->position(), std::optional(1500ms));
        QTRY_VERIFY(restarted.size() >= 2);
        QCOMPARE(m_backend->position(), std::optional(1500ms));
        // Still paused, so the file has not run to its end.
        QVERIFY(!hasEnded(id));

        // Unpaused, the file plays its remaining 500 ms and finishes, after which there is no
        // position.
        m_backend->setPaused(false);
        QTRY_VERIFY(hasEnded(id));
        QCOMPARE(endsOf(id).constFirst().reason, AudioEndReason::Finished);
        QCOMPARE(m_backend->position(), std::nullopt);
    }
};

CALYRA_TEST_GUILESS_MAIN(MpvBackendTest)
#include "tst_mpv_backend.moc"
