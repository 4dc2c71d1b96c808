/*
 * Tests how raw media references from the server become full URLs, and when the bearer token may
 * go with a media request. coverUrl and streamUrl trim the raw value. They append bare names to
 * base plus the current prefix, append paths that start with a slash to base as given, and keep
 * absolute http or https URLs on other hosts. Loopback URLs are moved onto the base's scheme, host
 * and port. resolveStreamUrl builds on streamUrl for a track's optional URL. mediaRequestHeaders
 * adds the token only when the media origin matches the server's, as decided by the same rules
 * isSameOrigin is tested on.
 */
#include "calyra/build_config.h"
#include "core/utils/media_urls.h"
#include "core/utils/playable_stream.h"
#include "core/utils/uri_format_exception.h"
#include "support/await.h"

#include <QTest>

using namespace calyra;

namespace {
// Base server used by most rows; covers and streams are the current path prefixes that bare names
// receive.
const QString B = QStringLiteral("https://music.example.org");
const QString covers = QStringLiteral("/api/calyra/apps/v2/covers/");
const QString streams = QStringLiteral("/api/calyra/apps/v2/stream/");
} // namespace

class MediaUrlsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void buildsCoverUrls_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("expected");

        QTest::newRow("bare file name") << B << "abc.jpg" << B + covers + "abc.jpg";
        // Whitespace is trimmed from the raw value only; the base is used exactly as stored (see
        // the last row).
        QTest::newRow("surrounding spaces") << B << " \tabc.jpg \n" << B + covers + "abc.jpg";
        // Any value that starts with a slash is appended to the base unchanged, so the legacy path
        // is not moved to v2.
        QTest::newRow("legacy path kept")
            << B << "/api/calyra/apps/covers/abc.jpg" << B + "/api/calyra/apps/covers/abc.jpg";
        QTest::newRow("current path") << B << covers + "abc.jpg" << B + covers + "abc.jpg";
        QTest::newRow("other absolute path") << B << "/img/abc.jpg" << B + "/img/abc.jpg";
        QTest::newRow("https on other host, trimmed") << B << "  https://cdn.example.net/a.jpg?x=1  "
                                                      << "https://cdn.example.net/a.jpg?x=1";
        QTest::newRow("http on other host") << B << "http://cdn.example.net:8000/a.jpg"
                                            << "http://cdn.example.net:8000/a.jpg";
        QTest::newRow("host only begins with localhost") << B << "http://localhost.example.org/a.jpg"
                                                         << "http://localhost.example.org/a.jpg";
        QTest::newRow("loopback, base with port") << "https://music.example.org:8443"
                                                  << "http://127.0.0.1:8000" + covers + "abc.jpg?s=2"
                                                  << "https://music.example.org:8443" + covers + "abc.jpg?s=2";
        // With no port in the base the result has none; the loopback's 8000 is never carried over.
        QTest::newRow("loopback, base without port drops the loopback port")
            << B << "http://localhost:8000/x.jpg" << B + "/x.jpg";
        QTest::newRow("loopback keeps query and fragment") << "http://music.example.org:8080"
                                                           << "https://localhost/x.jpg?a=b&c=d#top"
                                                           << "http://music.example.org:8080/x.jpg?a=b&c=d#top";
        QTest::newRow("loopback host in capitals") << B << "http://LOCALHOST:8000/x.jpg" << B + "/x.jpg";
        // A port that is the default for the base's scheme is dropped (443 for https, 80 for
        // http). 443 on http is kept because it is not http's default.
        QTest::newRow("loopback, base naming its default https port") << "https://music.example.org:443"
                                                                      << "http://127.0.0.1:8000/x.jpg" << B + "/x.jpg";
        QTest::newRow("loopback, base naming its default http port") << "http://music.example.org:80"
                                                                     << "http://127.0.0.1:8000/x.jpg"
                                                                     << "http://music.example.org/x.jpg";
        QTest::newRow("loopback, base naming the other scheme's default port") << "http://music.example.org:443"
                                                                               << "http://127.0.0.1/x.jpg"
                                                                               << "http://music.example.org:443/x.jpg";
        // User info from the raw URL and the base's own path /sub/ are both dropped, leaving base
        // origin plus the raw path.
        QTest::newRow("loopback drops user info and the base path") << B + "/sub/"
                                                                    << "http://user:pw@localhost/x.jpg" << B + "/x.jpg";
        // The rewrite keeps percent-encoded path segments as they are instead of decoding them.
        QTest::newRow("loopback, encoded path stays encoded")
            << B << "http://localhost/a%20b/%C3%A9.jpg" << B + "/a%20b/%C3%A9.jpg";
        // [::1] is not treated as loopback, so the URL is kept as an ordinary absolute URL on
        // another host.
        QTest::newRow("IPv6 loopback is not loopback") << B << "http://[::1]:8000/x.jpg"
                                                       << "http://[::1]:8000/x.jpg";
        QTest::newRow("scheme in capitals is not absolute")
            << B << "HTTPS://cdn.example.net/a.jpg" << B + covers + "HTTPS://cdn.example.net/a.jpg";
        // An empty value still gets the prefix, leaving a URL that ends in the covers directory.
        QTest::newRow("empty") << B << "" << B + covers;
        // The base and the prefix are joined without normalising slashes, so a trailing slash
        // gives a double slash, as the next row shows too.
        QTest::newRow("base with trailing slash, bare name") << B + "/"
                                                             << "abc.jpg" << B + "/" + covers + "abc.jpg";
        QTest::newRow("base with trailing slash, path") << B + "/"
                                                        << "/img/a.jpg" << B + "//img/a.jpg";
        QTest::newRow("base used as stored") << " music.example.org "
                                             << "abc.jpg"
                                             << " music.example.org " + covers + "abc.jpg";
    }

    void buildsCoverUrls()
    {
        QFETCH(QString, base);
        QFETCH(QString, raw);
        QFETCH(QString, expected);
        QCOMPARE(coverUrl(base, raw), expected);
    }

    void buildsStreamUrls_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("expected");
        // Stream URLs follow the same rules with the streams prefix; a track id is a bare name.
        QTest::newRow("track id") << " t-42 " << B + streams + "t-42";
        QTest::newRow("legacy path kept") << "/api/calyra/apps/stream/t-42" << B + "/api/calyra/apps/stream/t-42";
        QTest::newRow("current path") << streams + "t-42" << B + streams + "t-42";
        QTest::newRow("other host") << "https://cdn.example.net/t.flac"
                                    << "https://cdn.example.net/t.flac";
        QTest::newRow("loopback") << "http://127.0.0.1:8000" + streams + "t-42?q=hi" << B + streams + "t-42?q=hi";
        QTest::newRow("empty") << "" << B + streams;
    }

    void buildsStreamUrls()
    {
        QFETCH(QString, raw);
        QFETCH(QString, expected);
        QCOMPARE(streamUrl(B, raw), expected);
    }

    // Malformed absolute URLs throw UriFormatException from both builders; on the loopback path
    // the base itself is parsed, so a bad base throws there as well.
    void rejectsInvalidUris_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("raw");
        QTest::newRow("bad port") << B << "http://cdn.example.net:99999/a.jpg";
        QTest::newRow("unclosed IPv6 host") << B << "https://[::1/a.jpg";
        QTest::newRow("space in host") << B << "https://cdn example.net/a.jpg";
        QTest::newRow("bad base on the loopback path") << "https://exa mple:port"
                                                       << "http://localhost/a.jpg";
    }

    void rejectsInvalidUris()
    {
        QFETCH(QString, base);
        QFETCH(QString, raw);
        QVERIFY_THROWS_EXCEPTION(UriFormatException, (void)coverUrl(base, raw));
        QVERIFY_THROWS_EXCEPTION(UriFormatException, (void)streamUrl(base, raw));
    }

    // Off the loopback path the base is never parsed, so even an unparseable base is simply joined
    // to the prefix or path.
    void badBaseIsOnlyConcatenatedOffTheLoopbackPath()
    {
        const QString bad = QStringLiteral("https://exa mple:port");
        QCOMPARE(coverUrl(bad, QStringLiteral("a.jpg")), bad + covers + "a.jpg");
        QCOMPARE(streamUrl(bad, QStringLiteral("/x")), bad + "/x");
    }

    void resolvesTrackStreamUrls_data()
    {
        QTest::addColumn<bool>("hasStreamUrl");
        QTest::addColumn<QString>("trackStreamUrl");
        QTest::addColumn<QString>("expected");
        // An absent, empty or blank track URL falls back to the stream URL built from the track id
        // t1.
        QTest::newRow("absent") << false << QString() << B + streams + "t1";
        QTest::newRow("empty") << true << "" << B + streams + "t1";
        QTest::newRow("blank") << true << "   " << B + streams + "t1";
        // A loopback track URL is replaced by the id entirely, so its path and query are
        // discarded. streamUrl, by contrast, keeps them when it rewrites loopback.
        QTest::newRow("localhost becomes the id")
            << true << "http://localhost:8000" + streams + "other?x=1" << B + streams + "t1";
        QTest::newRow("127.0.0.1 becomes the id") << true << "https://127.0.0.1/whatever.mp3" << B + streams + "t1";
        QTest::newRow("loopback with spaces becomes the id") << true << " http://localhost/x " << B + streams + "t1";
        QTest::newRow("other host unchanged") << true << "https://cdn.example.net/s/t1.mp3"
                                              << "https://cdn.example.net/s/t1.mp3";
        QTest::newRow("IPv6 loopback unchanged") << true << "http://[::1]/s/t1"
                                                 << "http://[::1]/s/t1";
        QTest::newRow("legacy path") << true << "/api/calyra/apps/stream/t1" << B + "/api/calyra/apps/stream/t1";
        // A non-loopback bare name is used itself, not the id: t1.flac gives base plus streams
        // plus t1.flac.
        QTest::newRow("bare name") << true << "t1.flac" << B + streams + "t1.flac";
    }

    void resolvesTrackStreamUrls()
    {
        QFETCH(bool, hasStreamUrl);
        QFETCH(QString, trackStreamUrl);
        QFETCH(QString, expected);
        const auto given = hasStreamUrl ? std::optional<QString>(trackStreamUrl) : std::nullopt;
        QCOMPARE(resolveStreamUrl(B, given, QStringLiteral("t1")), expected);
    }

    // The value is neither blank nor loopback, so it does not fall back to the id, and the parse
    // failure escapes as UriFormatException.
    void unparseableTrackStreamUrlFailsOnlyInStreamUrl()
    {
        QVERIFY_THROWS_EXCEPTION(UriFormatException,
                                 (void)resolveStreamUrl(B, QStringLiteral("http://exa mple/x"), QStringLiteral("t1")));
    }

    // The result arrives asynchronously; both the URL and the headers, present or absent, come
    // back unchanged.
    void playableStreamIsPassedThrough()
    {
        const QMap<QString, QString> headers{{QStringLiteral("Authorization"), QStringLiteral("Bearer t")}};
        const PlayableStream withHeaders = test::await(resolvePlayableStreamUrl(headers, B + streams + "t1"));
        QCOMPARE(withHeaders.url, B + streams + "t1");
        QCOMPARE(withHeaders.headers, std::optional(headers));

        const PlayableStream without = test::await(resolvePlayableStreamUrl(std::nullopt, B));
        QCOMPARE(without.url, B);
        QVERIFY(!without.headers.has_value());
    }

    // The token goes only to a media URL whose scheme, host (ignoring case) and effective port
    // equal the server's.
    void sendsTheTokenOnlyToTheServerOrigin_data()
    {
        QTest::addColumn<QString>("serverUrl");
        QTest::addColumn<bool>("hasToken");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("mediaUrl");
        QTest::addColumn<bool>("sent");

        const QString media = B + streams + "t1";
        QTest::newRow("same origin") << B << true << "tok" << media << true;
        // An explicit :443 on https is the same origin as no port.
        QTest::newRow("server names the default port") << B + ":443" << true << "tok" << media << true;
        QTest::newRow("media names the default port") << B << true << "tok"
                                                      << "https://music.example.org:443/x" << true;
        QTest::newRow("http with explicit port") << "http://music.example.org:8080/" << true << "tok"
                                                 << "http://music.example.org:8080/x" << true;
        // The stored server is trimmed and, without a scheme, matches the https media URL.
        QTest::newRow("server stored without scheme, with spaces")
            << "  music.example.org/  " << true << "tok" << media << true;
        QTest::newRow("host case differs") << "https://MUSIC.Example.org" << true << "tok" << media << true;
        // An empty stored server falls back to the build's default server URL when comparing
        // origins.
        QTest::newRow("no stored server uses the default")
            << "" << true << "tok" << QString::fromUtf8(build::defaultServerUrl) + "/a.jpg" << true;
        QTest::newRow("other host") << B << true << "tok"
                                    << "https://cdn.example.net/x" << false;
        QTest::newRow("subdomain") << B << true << "tok"
                                   << "https://cdn.music.example.org/x" << false;
        // The text before @ is user info, so the real host is evil.example and no token is sent.
        QTest::newRow("user info trick") << B << true << "tok"
                                         << "https://music.example.org@evil.example/x" << false;
        QTest::newRow("other scheme") << B << true << "tok"
                                      << "http://music.example.org/x" << false;
        QTest::newRow("other port") << B << true << "tok"
                                    << "https://music.example.org:8443/x" << false;
        // 8443 does not equal https's default 443.
        QTest::newRow("server port, media default") << B + ":8443" << true << "tok"
                                                    << "https://music.example.org/x" << false;
        // A relative URL has no origin and never gets the token.
        QTest::newRow("relative media url") << B << true << "tok"
                                            << "/api/x" << false;
        QTest::newRow("invalid media url") << B << true << "tok"
                                           << "https://music.example.org:99999/x" << false;
        // With no token, or an empty one, the header map stays empty even for the same origin.
        QTest::newRow("no token") << B << false << QString() << media << false;
        QTest::newRow("empty token") << B << true << "" << media << false;
    }

    void sendsTheTokenOnlyToTheServerOrigin()
    {
        QFETCH(QString, serverUrl);
        QFETCH(bool, hasToken);
        QFETCH(QString, token);
        QFETCH(QString, mediaUrl);
        QFETCH(bool, sent);
        const auto stored = hasToken ? std::optional<QString>(token) : std::nullopt;
        const QMap<QString, QString> headers = mediaRequestHeaders(serverUrl, stored, mediaUrl);
        // When sent, the map holds exactly one entry: Authorization set to "Bearer " plus the
        // token.
        if (sent)
            QCOMPARE(headers, (QMap<QString, QString>{{"Authorization", "Bearer " + token}}));
        else
            QVERIFY(headers.isEmpty());
    }

    // Only http and https URLs with a host have an origin. Schemes compare case-insensitively and
    // default ports equal no port, while file, ftp and invalid URLs are never the same origin, not
    // even as themselves.
    void onlyHttpUrlsWithAHostHaveAnOrigin_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("http default port") << "http://h.example/a"
                                           << "http://h.example:80/b" << true;
        QTest::newRow("scheme case") << "HTTPS://h.example/a"
                                     << "https://h.example/b" << true;
        QTest::newRow("file urls") << "file:///tmp/a"
                                   << "file:///tmp/b" << false;
        QTest::newRow("other scheme") << "ftp://h.example/a"
                                      << "ftp://h.example/b" << false;
        QTest::newRow("invalid") << "https://h.example:99999/"
                                 << "https://h.example:99999/" << false;
    }

    void onlyHttpUrlsWithAHostHaveAnOrigin()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(isSameOrigin(QUrl(a), QUrl(b)), same);
        // Both orders are checked, so the comparison must be symmetric.
        QCOMPARE(isSameOrigin(QUrl(b), QUrl(a)), same);
    }
};

CALYRA_TEST_GUILESS_MAIN(MediaUrlsTest)
#include "tst_media_urls.moc"
