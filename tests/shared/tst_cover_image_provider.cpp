/*
 * Drives CoverImageCache and coverAddress against the fake HTTP server of an ApiHarness. The
 * Fixture ties a cache to the harness's repository and session and makes the server answer cover
 * paths with a small PNG. Each test requests images, waits on the futures with await, and counts
 * server hits to tell shared, cached, evicted and refetched loads apart. The tests cover the
 * Authorization header, clearing on a token change, failed and oversized answers, how addresses
 * are built, and the size at which pictures are decoded.
 */
#include "calyra/build_config.h"
#include "core/api/http_failure.h"
#include "features/catalog/cover_address.h"
#include "features/catalog/cover_image_cache.h"
#include "support/api_harness.h"
#include "support/await.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

using namespace calyra;
using namespace calyra::test;

namespace {

// The encoded size of this PNG is what the cache is expected to count in bytes().
QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Noise does not compress: the PNG is larger than width × height × 3 bytes.
QByteArray noisyPng(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    // A fixed seed gives the same pixels, and so the same PNG size, on every run; OR-ing in
    // 0xff000000 makes each ARGB pixel opaque.
    QRandomGenerator random(7);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, random.generate() | 0xff000000);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Every path under /covers/ answers a 10×10 picture after `delayMs`.
struct Fixture
{
    // cache is declared after h, so h already exists when cache is built from h.repo() and the
    // session; swapping the two members would break this.
    explicit Fixture(CoverImageCache::Limits limits = {}, int delayMs = 0)
        : cache(h.repo(), *h.session, limits)
    {
        // delayMs is captured by value; a delay keeps a request in flight long enough for a second
        // request or a sign-in to overlap it.
        h.server.onPrefix("GET", QStringLiteral("/covers/"), [delayMs](const RecordedRequest &) {
            return FakeResponse::text(png(10, 10), 200, "image/png").withDelay(delayMs);
        });
    }

    [[nodiscard]] QString address(const QString &name) const { return h.server.url("/covers/" + name); }
    [[nodiscard]] int fetches(const QString &name) const { return h.server.count("GET", "/covers/" + name); }
    // await blocks until the future settles; a failed load comes out as an exception, which
    // failuresAreNotKept relies on.
    QImage load(const QString &name) { return await(cache.image(address(name))); }

    void signIn(const QString &token)
    {
        h.settings.signIn(token, QStringLiteral("refresh"));
        // Storing the new token and invalidating the session's token together is the change that
        // newTokenEmptiesTheCacheAndIsSent expects to clear the cache.
        h.session->invalidateAuthToken();
    }

    ApiHarness h;
    CoverImageCache cache;
};

} // namespace

class CoverImageProviderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void concurrentViewsShareOneRequest()
    {
        // The 100 ms delay makes the second request arrive while the first is still under way.
        Fixture f({}, 100);
        auto first = f.cache.image(f.address("a.png"));
        auto second = f.cache.image(f.address("a.png"));
        QCOMPARE(await(std::move(first)).size(), QSize(10, 10));
        QCOMPARE(await(std::move(second)).size(), QSize(10, 10));
        // Both views got their picture from a single server fetch.
        QCOMPARE(f.fetches("a.png"), 1);

        // Then from the cache.
        QVERIFY(f.cache.cached(f.address("a.png")));
        f.load("a.png");
        QCOMPARE(f.fetches("a.png"), 1);
        QCOMPARE(f.cache.count(), 1);
        // What is kept is the answer as it came, not the decoded picture.
        QCOMPARE(f.cache.bytes(), qint64(png(10, 10).size()));
    }

    // The token goes to the configured server's origin only; the same server named by another
    // host is another origin.
    void bearerOnlyToTheServersOrigin_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QByteArray>("authorization");
        QTest::newRow("server, signed in") << "tok"
                                           << "127.0.0.1" << QByteArray("Bearer tok");
        QTest::newRow("other origin, signed in") << "tok"
                                                 << "localhost" << QByteArray();
        QTest::newRow("server, signed out") << ""
                                            << "127.0.0.1" << QByteArray();
    }
    void bearerOnlyToTheServersOrigin()
    {
        QFETCH(QString, token);
        QFETCH(QString, host);
        QFETCH(QByteArray, authorization);

        Fixture f;
        if (!token.isEmpty())
            f.signIn(token);
        // The port is always the fake server's own; only the host changes, and localhost is a
        // different origin from 127.0.0.1.
        const QString address = QStringLiteral("http://%1:%2/covers/a.png").arg(host).arg(f.h.server.port());
        await(f.cache.image(address));
        QCOMPARE(f.h.server.lastRequest().header("Authorization"), authorization);
    }

    void leastRecentlyUsedGoesFirst_data()
    {
        QTest::addColumn<int>("maxEntries");
        QTest::addColumn<qint64>("maxBytes");
        QTest::newRow("by count") << 2 << qint64(1'000'000);
        // A byte cap of exactly two 10×10 PNGs holds two entries, so the third load evicts one,
        // just as the count cap of 2 does.
        QTest::newRow("by bytes") << 100 << qint64(2 * png(10, 10).size());
    }
    void leastRecentlyUsedGoesFirst()
    {
        QFETCH(int, maxEntries);
        QFETCH(qint64, maxBytes);

        Fixture f({maxEntries, maxBytes});
        f.load("a.png");
        f.load("b.png");
        // The cached() lookup counts as a use, which leaves b as the least recent entry when c
        // arrives.
        QVERIFY(f.cache.cached(f.address("a.png"))); // a is now the most recent
        f.load("c.png");

        QCOMPARE(f.cache.count(), 2);
        QVERIFY(f.cache.bytes() <= maxBytes);
        QVERIFY(!f.cache.cached(f.address("b.png")));
        f.load("a.png");
        f.load("c.png");
        QCOMPARE(f.fetches("a.png"), 1);
        QCOMPARE(f.fetches("c.png"), 1);
        f.load("b.png");
        // b was the entry evicted, so loading it again costs a second fetch.
        QCOMPARE(f.fetches("b.png"), 2);
    }

    void newTokenEmptiesTheCacheAndIsSent()
    {
        Fixture f({}, 100);
        f.load("a.png");
        // The 100 ms delay keeps this load under way while the token changes below.
        auto underWay = f.cache.image(f.address("b.png"));
        QSignalSpy cleared(&f.cache, &CoverImageCache::cleared);

        f.signIn(QStringLiteral("fresh"));
        QCOMPARE(cleared.count(), 1);
        QCOMPARE(f.cache.count(), 0);
        // A load from before the change still answers its view but is not kept.
        await(std::move(underWay));
        QCOMPARE(f.cache.count(), 0);

        f.load("a.png");
        // The token change emptied the cache, so a is fetched again, this time with the new bearer
        // token.
        QCOMPARE(f.fetches("a.png"), 2);
        QCOMPARE(f.h.server.lastRequest().bearerToken(), QByteArray("fresh"));
    }

    void failuresAreNotKept_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not found") << 404 << QByteArray();
        QTest::newRow("not an image") << 200 << QByteArray("<html>");
    }
    void failuresAreNotKept()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);

        Fixture f;
        // A 200 answer whose body "<html>" is not a picture must fail just as a 404 does.
        f.h.server.on("GET", "/covers/x.png", FakeResponse::text(body, status));
        QVERIFY_THROWS_EXCEPTION(std::exception, f.load("x.png"));
        // The second load fetches again, which shows the failure was not kept.
        QVERIFY_THROWS_EXCEPTION(std::exception, f.load("x.png"));
        QCOMPARE(f.fetches("x.png"), 2);
        QCOMPARE(f.cache.count(), 0);
    }

    // An answer over the cap is given up as soon as that shows, announced or not, and never held
    // whole; one within it is shown.
    void answersOverTheCapAreAborted_data()
    {
        QTest::addColumn<bool>("announced");
        QTest::addColumn<bool>("endless");
        QTest::addColumn<bool>("oversized");
        QTest::newRow("announced") << true << false << true;
        QTest::newRow("unannounced") << false << false << true;
        QTest::newRow("announced, body never ends") << true << true << true;
        QTest::newRow("unannounced, body never ends") << false << true << true;
        QTest::newRow("unannounced, within the cap") << false << false << false;
    }
    void answersOverTheCapAreAborted()
    {
        QFETCH(bool, announced);
        QFETCH(bool, endless);
        QFETCH(bool, oversized);

        constexpr qint64 cap = 64 * 1024;
        Fixture f({.maxAnswerBytes = cap});
        // 256×256 noise gives more than 196608 bytes, so even half of it, over 98304, is past the
        // 65536-byte cap.
        const QByteArray picture = oversized ? noisyPng(256) : png(10, 10);
        // An endless answer sends half its body, then nothing more.
        QVERIFY(!oversized || picture.size() / 2 > cap);
        FakeResponse answer = FakeResponse::text(picture, 200, "image/png");
        if (!announced)
            answer = answer.withoutLength();
        if (endless)
            answer = answer.withFault(FakeResponse::Fault::NeverFinishBody);
        f.h.server.on("GET", "/covers/x.png", answer);

        if (!oversized) {
            QCOMPARE(f.load("x.png").size(), QSize(10, 10));
            return;
        }
        try {
            f.load("x.png");
            QFAIL("an answer over the cap was shown");
        } catch (const HttpFailure &failure) {
            // An answer over the cap ends as a Cancel failure, not as a network or decoding error.
            QCOMPARE(failure.kind(), HttpFailure::Kind::Cancel);
        }
        // Nothing from the aborted answer was stored.
        QCOMPARE(f.cache.count(), 0);
    }

    void addressPrefersTheCoverFile_data()
    {
        using Text = std::optional<QString>;
        QTest::addColumn<Text>("coverFile");
        QTest::addColumn<Text>("coverUrl");
        QTest::addColumn<Text>("address");
        const QString covers = QStringLiteral("https://m.example/api/calyra/apps/v2/covers/");
        // A cover file, even an empty one, wins over the cover URL and is joined to the server's
        // covers path; with neither there is no address, and a file value that does not form a
        // valid address also gives none.
        QTest::newRow("neither: no request") << Text() << Text() << Text();
        QTest::newRow("only the address")
            << Text() << Text("https://cdn.example/u.jpg") << Text("https://cdn.example/u.jpg");
        QTest::newRow("both") << Text("f.jpg") << Text("https://cdn.example/u.jpg") << Text(covers + "f.jpg");
        QTest::newRow("empty file still chosen") << Text("") << Text("https://cdn.example/u.jpg") << Text(covers);
        QTest::newRow("invalid address") << Text("http://exa mple.com:99999/") << Text() << Text();
    }
    void addressPrefersTheCoverFile()
    {
        using Text = std::optional<QString>;
        QFETCH(Text, coverFile);
        QFETCH(Text, coverUrl);
        QFETCH(Text, address);
        // The server base is passed with no path; coverAddress adds the API path itself.
        QCOMPARE(coverAddress(QStringLiteral("https://m.example"), coverFile, coverUrl), address);
    }

    // Covers are addressed on the base the API calls use, whatever form the server address was
    // stored in.
    void addressUsesTheApiBase_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("address");
        const QString covers = QStringLiteral("/api/calyra/apps/v2/covers/f.jpg");
        // A stored address with no scheme gets https, surrounding spaces are trimmed, and an
        // explicit http scheme and port are kept.
        QTest::newRow("no scheme") << "music.example.org"
                                   << "https://music.example.org" + covers;
        QTest::newRow("surrounding spaces") << " http://music.example.org:8080 "
                                            << "http://music.example.org:8080" + covers;
        // An empty stored address falls back to build::defaultServerUrl.
        QTest::newRow("empty: the default server") << "" << QString::fromUtf8(build::defaultServerUrl) + covers;
    }
    void addressUsesTheApiBase()
    {
        QFETCH(QString, stored);
        QFETCH(QString, address);
        QCOMPARE(coverAddress(stored, QStringLiteral("f.jpg"), std::nullopt), std::optional<QString>(address));
    }

    // A view gets the picture at the size it draws, cropped later to its shape; the cache keeps
    // the compressed answer, which stays the same whatever size is asked.
    void decodedAtTheSizeTheViewDraws_data()
    {
        constexpr int side = CoverImageCache::maxImageSide;
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<QSize>("decoded");
        // The picture is scaled down, keeping its shape, until it covers the asked size: 2048×1024
        // asked at 100×100 gives 200×100, and 1000×500 asked at 40×80 gives 160×80; it is never
        // enlarged, and both sides stay within maxImageSide.
        QTest::newRow("no size: bounded") << QSize(2048, 1024) << QSize() << QSize(side, side / 2);
        QTest::newRow("small view: covers it") << QSize(2048, 1024) << QSize(100, 100) << QSize(200, 100);
        QTest::newRow("tall view") << QSize(1000, 500) << QSize(40, 80) << QSize(160, 80);
        QTest::newRow("never enlarged") << QSize(50, 50) << QSize(100, 100) << QSize(50, 50);
        QTest::newRow("huge view: bounded") << QSize(2048, 2048) << QSize(4000, 4000) << QSize(side, side);
    }
    void decodedAtTheSizeTheViewDraws()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, asked);
        QFETCH(QSize, decoded);

        Fixture f;
        const QByteArray answer = png(picture.width(), picture.height());
        f.h.server.on("GET", "/covers/big.png", FakeResponse::text(answer, 200, "image/png"));
        QCOMPARE(await(f.cache.image(f.address("big.png"), asked)).size(), decoded);
        constexpr int side = CoverImageCache::maxImageSide;
        // With no size asked, the picture is expected whole, or shrunk to fit maxImageSide with
        // its shape kept when a side is larger.
        const QSize whole = picture.width() > side || picture.height() > side
            ? picture.scaled(side, side, Qt::KeepAspectRatio)
            : picture;
        QCOMPARE(await(f.cache.image(f.address("big.png"))).size(), whole);
        // Both sizes came from one fetch and one stored answer, whose byte count is that of the
        // encoded PNG.
        QCOMPARE(f.cache.bytes(), qint64(answer.size()));
        QCOMPARE(f.fetches("big.png"), 1);
    }
};

CALYRA_TEST_GUILESS_MAIN(CoverImageProviderTest)
#include "tst_cover_image_provider.moc"
