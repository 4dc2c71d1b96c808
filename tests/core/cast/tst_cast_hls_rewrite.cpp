/*
 * Tests rewriteHlsPlaylist, which resolves each address in a playlist against the playlist's own
 * URL, asks a callback for a replacement and writes the replacement in place, keeping every other
 * byte. The callback is told whether the address is a playlist (variant, rendition or I-frame
 * playlist) or media (segment, key or initialisation section). The test's callback records each
 * request and returns numbered proxy URLs. A second test shows that an empty URL from the callback
 * leaves the address as written.
 */
#include "core/cast/cast_hls_rewrite.h"

#include <QTest>

using namespace calyra;

namespace {

// The base has a query token, which relative addresses do not inherit, as the first row shows.
const QUrl kBase(QStringLiteral("https://music.example/hls/a/media.m3u8?token=t"));

} // namespace

class CastHlsRewriteTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each address becomes "http://proxy/<n>"; `found` lists what was asked for, in order, as
    // "<p|m> <resolved address>" (p: a playlist, m: media).
    void addressesAreResolvedAndProxied_data()
    {
        QTest::addColumn<QByteArray>("playlist");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QStringList>("found");

        QTest::newRow("relative segments lose the playlist's query")
            << QByteArray("#EXTM3U\n#EXTINF:10,\nseg0.ts\n#EXTINF:10,\n../b/seg1.ts?x=1\n#EXT-X-ENDLIST\n")
            << QByteArray("#EXTM3U\n#EXTINF:10,\nhttp://proxy/1\n#EXTINF:10,\nhttp://proxy/2\n#EXT-X-ENDLIST\n")
            << QStringList{"m https://music.example/hls/a/seg0.ts", "m https://music.example/hls/b/seg1.ts?x=1"};
        // An absolute path keeps the base's scheme and host, and a scheme-relative address takes
        // https from the base.
        QTest::newRow("absolute path, other origin, scheme-relative")
            << QByteArray("/root/s.aac\nhttp://cdn.example:8080/s.aac\n//cdn.example/s.aac\n")
            << QByteArray("http://proxy/1\nhttp://proxy/2\nhttp://proxy/3\n")
            << QStringList{"m https://music.example/root/s.aac", "m http://cdn.example:8080/s.aac",
                           "m https://cdn.example/s.aac"};
        // Blank lines and "# a comment" are not addresses, and commas inside quoted attributes do
        // not cut a URI short.
        QTest::newRow("multivariant: variants and renditions are playlists")
            << QByteArray(
                   "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1,CODECS=\"mp4a.40.2,mp4a.40.5\"\n\n# a comment\nv/hi.m3u8\n"
                   "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"a\",NAME=\"x, y\",URI=\"r/en.m3u8\",DEFAULT=YES\n"
                   "#EXT-X-I-FRAME-STREAM-INF:BANDWIDTH=1,URI=\"if.m3u8\"\n")
            << QByteArray("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1,CODECS=\"mp4a.40.2,mp4a.40.5\"\n\n# a "
                          "comment\nhttp://proxy/1\n"
                          "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"a\",NAME=\"x, y\",URI=\"http://proxy/2\",DEFAULT=YES\n"
                          "#EXT-X-I-FRAME-STREAM-INF:BANDWIDTH=1,URI=\"http://proxy/3\"\n")
            << QStringList{"p https://music.example/hls/a/v/hi.m3u8", "p https://music.example/hls/a/r/en.m3u8",
                           "p https://music.example/hls/a/if.m3u8"};
        // CRLF line endings come out as they went in.
        QTest::newRow("keys and initialisation sections are media; CRLF kept")
            << QByteArray("#EXT-X-MAP:URI=\"init.mp4\",BYTERANGE=\"720@0\"\r\n#EXT-X-KEY:METHOD=AES-128,URI=\"https://"
                          "keys.example/k\",IV=0x1\r\n")
            << QByteArray("#EXT-X-MAP:URI=\"http://proxy/"
                          "1\",BYTERANGE=\"720@0\"\r\n#EXT-X-KEY:METHOD=AES-128,URI=\"http://proxy/2\",IV=0x1\r\n")
            << QStringList{"m https://music.example/hls/a/init.mp4", "m https://keys.example/k"};
        // skd and data addresses, tags without a URI and an unterminated quote are left as they
        // are; whitespace around a plain address stays around its replacement.
        QTest::newRow("other schemes and broken tags are left alone")
            << QByteArray(
                   "#EXT-X-KEY:METHOD=SAMPLE-AES,URI=\"skd://key-1\"\n#EXT-X-KEY:METHOD=NONE\ndata:text/plain,x\n"
                   "#EXT-X-MAP:URI=\"unterminated\n  spaced.ts  \n")
            << QByteArray(
                   "#EXT-X-KEY:METHOD=SAMPLE-AES,URI=\"skd://key-1\"\n#EXT-X-KEY:METHOD=NONE\ndata:text/plain,x\n"
                   "#EXT-X-MAP:URI=\"unterminated\n  http://proxy/1  \n")
            << QStringList{"m https://music.example/hls/a/spaced.ts"};
        // The last line is rewritten even without a line break, and none is added.
        QTest::newRow("no final line break") << QByteArray("#EXTM3U\nseg.ts") << QByteArray("#EXTM3U\nhttp://proxy/1")
                                             << QStringList{"m https://music.example/hls/a/seg.ts"};
    }
    void addressesAreResolvedAndProxied()
    {
        QFETCH(QByteArray, playlist);
        QFETCH(QByteArray, expected);
        QFETCH(QStringList, found);
        QStringList asked;

        const QByteArray rewritten = rewriteHlsPlaylist(playlist, kBase, [&](const QUrl &target, HlsReference kind) {
            asked.append((kind == HlsReference::Playlist ? QStringLiteral("p ") : QStringLiteral("m "))
                         + target.toString());
            return QUrl(QStringLiteral("http://proxy/%1").arg(asked.size()));
        });

        QCOMPARE(rewritten, expected);
        QCOMPARE(asked, found);
    }

    void addressesNotProxiedStayAsTheyWere()
    {
        const QByteArray playlist = "#EXTM3U\n#EXT-X-MAP:URI=\"init.mp4\"\nseg0.ts\n";

        // Returning an empty URL for every address leaves the playlist byte for byte as it was.
        const QByteArray rewritten = rewriteHlsPlaylist(playlist, kBase,
                                                        [](const QUrl &, HlsReference) { return QUrl(); });

        QCOMPARE(rewritten, playlist);
    }
};

CALYRA_TEST_GUILESS_MAIN(CastHlsRewriteTest)
#include "tst_cast_hls_rewrite.moc"
