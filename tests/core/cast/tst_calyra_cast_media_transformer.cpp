/*
 * Tests how the transformer turns a cast media description into a load target, using a proxy. A
 * progressive (Mp4) stream is registered as a proxied stream and wrapped in a generated
 * one-segment HLS VOD playlist, which is registered as a document. An HLS stream is instead
 * registered as a proxied playlist. RecordingProxy records every registration and hands back
 * numbered addresses, so each test can check what was registered and which registration produced
 * the load URL. Data-driven cases cover duration rounding in the playlist and the segment format
 * picked from the content type. The last test fetches the playlist and its segment end to end
 * through a real CastHttpProxy in front of a fake server.
 */
#include "core/api/url_origin.h"
#include "core/cast/calyra_cast_media_transformer.h"
#include "core/cast/cast_error.h"
#include "core/cast/cast_http_proxy.h"
#include "support/fake_server.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

using namespace calyra;
using namespace calyra::test;

namespace {

// Expected on both the load target and the generated playlist document.
const QString kHlsType = QStringLiteral("application/x-mpegURL");
// Upstream address of every media() description; registrations are compared against it to show the
// address reaches the proxy unchanged.
const QUrl kStreamUrl(QStringLiteral("http://127.0.0.1:4533/api/calyra/apps/v2/stream/t1"));
// Passed with each registration; the end-to-end test checks that the token "tok" arrives at the
// upstream server.
const CastHeaders kHeaders = {{"Authorization", "Bearer tok"}};

// Records what is registered and hands out addresses as a proxy on a LAN would.
class RecordingProxy final : public CastMediaProxy
{
public:
    // Listening always reports success and closing does nothing, because this proxy never serves
    // anything.
    bool listen(const QHostAddress &) override { return true; }
    void close() override { }
    // Addresses count registrations of each kind, so the first stream is /s1 and the second /s2,
    // while playlists use /p and documents /d; a test can tell from the load URL which register
    // call produced it.
    QUrl registerStream(const QUrl &upstream, const CastHeaders &headers) override
    {
        streams.append({upstream, headers});
        return QUrl(QStringLiteral("http://192.168.1.20:41234/s%1").arg(streams.size()));
    }
    QUrl registerPlaylist(const QUrl &upstream, const CastHeaders &headers) override
    {
        playlists.append({upstream, headers});
        return QUrl(QStringLiteral("http://192.168.1.20:41234/p%1").arg(playlists.size()));
    }
    QUrl registerDocument(const QByteArray &body, const QByteArray &contentType) override
    {
        documents.append({body, contentType});
        return QUrl(QStringLiteral("http://192.168.1.20:41234/d%1").arg(documents.size()));
    }
    // Left empty so the recorded lists stay intact until the test reads them.
    void clearRegistrations() override { }

    // Each entry pairs the upstream URL with the headers it was registered with, in registration
    // order.
    QList<QPair<QUrl, CastHeaders>> streams;
    QList<QPair<QUrl, CastHeaders>> playlists;
    QList<QPair<QByteArray, QByteArray>> documents;
};

// Builds a description of kStreamUrl with kHeaders; only the type, duration and stream content
// type vary between tests.
CastMediaDescription media(CastMediaType type, std::optional<qint64> durationMs, const QString &contentType = {})
{
    CastMediaDescription description;
    description.url = kStreamUrl;
    description.type = type;
    description.headers = kHeaders;
    description.title = QStringLiteral("Song");
    description.durationMs = durationMs;
    description.streamContentType = contentType;
    return description;
}

// Exact bytes expected for a one-segment VOD playlist: target goes into TARGETDURATION, extinf
// into EXTINF, and segment is the seventh line, at index 6.
QByteArray playlist(const QByteArray &target, const QByteArray &extinf, const QByteArray &segment)
{
    return "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-PLAYLIST-TYPE:VOD\n#EXT-X-TARGETDURATION:" + target
        + "\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:" + extinf + ",\n" + segment + "\n#EXT-X-ENDLIST\n";
}

} // namespace

class CalyraCastMediaTransformerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wrapsProgressiveStreamsInAOneSegmentPlaylist_data()
    {
        QTest::addColumn<std::optional<qint64>>("durationMs");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("extinf");
        // TARGETDURATION is the duration rounded up to whole seconds, and EXTINF is the
        // milliseconds as seconds with three decimals, e.g. 215001 ms gives 216 and 215.001.
        QTest::newRow("3:35") << std::optional<qint64>(215000) << QByteArray("215") << QByteArray("215.000");
        QTest::newRow("one millisecond past")
            << std::optional<qint64>(215001) << QByteArray("216") << QByteArray("215.001");
        QTest::newRow("1 ms") << std::optional<qint64>(1) << QByteArray("1") << QByteArray("0.001");
        // Zero is written as zero rather than being treated as unknown.
        QTest::newRow("0 ms") << std::optional<qint64>(0) << QByteArray("0") << QByteArray("0.000");
        // A missing duration and a negative one (next row) both fall back to 99999 seconds.
        QTest::newRow("unknown") << std::optional<qint64>() << QByteArray("99999") << QByteArray("99999.000");
        QTest::newRow("negative") << std::optional<qint64>(-5) << QByteArray("99999") << QByteArray("99999.000");
    }
    void wrapsProgressiveStreamsInAOneSegmentPlaylist()
    {
        QFETCH(std::optional<qint64>, durationMs);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, extinf);
        RecordingProxy proxy;

        const CastLoadTarget load = CalyraCastMediaTransformer().transform(media(CastMediaType::Mp4, durationMs),
                                                                           proxy);

        // The upstream is registered once as a stream, and the playlist document points at the
        // address that registration returned (s1).
        QCOMPARE(proxy.streams.size(), 1);
        QCOMPARE(proxy.streams[0].first, kStreamUrl);
        QCOMPARE(proxy.streams[0].second, kHeaders);
        QCOMPARE(proxy.documents.size(), 1);
        QCOMPARE(proxy.documents[0].first, playlist(target, extinf, "http://192.168.1.20:41234/s1"));
        QCOMPARE(proxy.documents[0].second, QByteArray("application/x-mpegURL"));
        // The receiver is given the document, not the stream, so the load URL is d1.
        QCOMPARE(load.url, QUrl(QStringLiteral("http://192.168.1.20:41234/d1")));
        QCOMPARE(load.contentType, kHlsType);
    }

    void hlsStreamsAreServedAsProxiedPlaylists()
    {
        RecordingProxy proxy;

        // Content type audio/mpeg is set here, yet hlsSegmentFormat stays empty for an HLS source.
        const CastLoadTarget load = CalyraCastMediaTransformer().transform(media(CastMediaType::Hls, 215000,
                                                                                 QStringLiteral("audio/mpeg")),
                                                                           proxy);

        QCOMPARE(proxy.playlists.size(), 1);
        QCOMPARE(proxy.playlists[0].first, kStreamUrl);
        QCOMPARE(proxy.playlists[0].second, kHeaders);
        // No wrapping playlist is generated for HLS: the upstream playlist is proxied as it is.
        QVERIFY(proxy.streams.isEmpty());
        QVERIFY(proxy.documents.isEmpty());
        QCOMPARE(load.url, QUrl(QStringLiteral("http://192.168.1.20:41234/p1")));
        QCOMPARE(load.contentType, kHlsType);
        QVERIFY(load.hlsSegmentFormat.isEmpty());
    }

    void segmentFormatFollowsTheStreamType_data()
    {
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QString>("format");
        // mpeg and mp3 types give mp3, the aac family gives aac, and anything else gives an empty
        // format.
        QTest::newRow("mpeg") << "audio/mpeg"
                              << "mp3";
        QTest::newRow("mp3") << "audio/mp3"
                             << "mp3";
        // Matching ignores case and any parameters after the semicolon.
        QTest::newRow("mpeg with parameters") << "Audio/MPEG; charset=binary"
                                              << "mp3";
        QTest::newRow("aac") << "audio/aac"
                             << "aac";
        QTest::newRow("aacp") << "audio/aacp"
                              << "aac";
        QTest::newRow("x-aac") << "audio/x-aac"
                               << "aac";
        QTest::newRow("flac") << "audio/flac"
                              << "";
        QTest::newRow("x-flac") << "audio/x-flac"
                                << "";
        QTest::newRow("wav (the demo server)") << "audio/wav"
                                               << "";
        QTest::newRow("aiff (the demo server)") << "audio/aiff"
                                                << "";
        QTest::newRow("mp4 audio") << "audio/mp4"
                                   << "";
        QTest::newRow("unknown") << ""
                                 << "";
    }
    void segmentFormatFollowsTheStreamType()
    {
        QFETCH(QString, contentType);
        QFETCH(QString, format);
        RecordingProxy proxy;

        // Duration is fixed at one second; only the content type varies between rows.
        const CastLoadTarget load = CalyraCastMediaTransformer().transform(media(CastMediaType::Mp4, 1000, contentType),
                                                                           proxy);

        QCOMPARE(load.hlsSegmentFormat, format);
    }

    void aProxyThatServesNothingIsAnError()
    {
        // This proxy is never started and its origin callback returns an empty string, so
        // transform throws CastError instead of returning a load target.
        CastHttpProxy proxy([] { return QString(); });
        QVERIFY_THROWS_EXCEPTION(CastError,
                                 CalyraCastMediaTransformer().transform(media(CastMediaType::Mp4, 1000), proxy));
    }

    void theReceiverReadsThePlaylistAndItsSegmentThroughTheProxy()
    {
        FakeServer server;
        QVERIFY(server.listen());
        // A 300 KiB body, compared byte for byte after it passes through the proxy.
        const QByteArray audio(300 * 1024, 'a');
        server.on("GET", "/stream",
                  [&](const RecordedRequest &req) { return FakeResponse::bytes(req, audio, "audio/mpeg"); });
        // The proxy's origin callback reports the fake server's origin.
        const QString origin = originOf(QUrl(server.baseUrl()));
        CastHttpProxy proxy([origin] { return origin; });
        QVERIFY(proxy.listen(QHostAddress(QStringLiteral("127.0.0.1"))));
        CastMediaDescription description = media(CastMediaType::Mp4, 215000, QStringLiteral("audio/mpeg"));
        description.url = QUrl(server.url("/stream"));

        const CastLoadTarget load = CalyraCastMediaTransformer().transform(description, proxy);

        QNetworkAccessManager network;
        QNetworkReply *list = network.get(QNetworkRequest(load.url));
        QSignalSpy listDone(list, &QNetworkReply::finished);
        QVERIFY(listDone.wait(10000));
        QCOMPARE(list->header(QNetworkRequest::ContentTypeHeader).toString(), kHlsType);
        const QByteArray text = list->readAll();
        // value() returns an empty array when the text has fewer than seven lines, so a short
        // reply fails the comparison below instead of reading out of range.
        const QByteArray segment = text.split('\n').value(6);
        QCOMPARE(text, playlist("215", "215.000", segment));
        // The segment address leads back to the proxy, not straight to the fake server.
        QVERIFY(segment.startsWith("http://127.0.0.1:" + QByteArray::number(proxy.port()) + '/'));

        QNetworkReply *media = network.get(QNetworkRequest(QUrl(QString::fromLatin1(segment))));
        QSignalSpy mediaDone(media, &QNetworkReply::finished);
        QVERIFY(mediaDone.wait(10000));
        QVERIFY(media->readAll() == audio);
        // The bearer token from kHeaders reached the upstream, so the proxy adds the registered
        // headers to its own request.
        QCOMPARE(server.lastRequest().bearerToken(), QByteArray("tok"));
        // The replies belong to the test, so they are deleted here.
        delete list;
        delete media;
    }
};

CALYRA_TEST_GUILESS_MAIN(CalyraCastMediaTransformerTest)
#include "tst_calyra_cast_media_transformer.moc"
