/*
 * Checks how a theme palette is chosen and kept. ThemeSyncService tries the theme endpoint, then
 * the bootstrap answer's theme member, then the palette cached in the settings repository, and
 * finally the default palette. It rewrites the cache only when one of the two server answers
 * supplied the palette. Each test builds an ApiHarness with a fake server, client and repository,
 * registers canned answers per path, may seed the cache, and awaits the coroutine under test. The
 * ThemeController tests add further rules: paletteChanged fires only on a real change, the sync
 * that finishes last decides, and a failed cache write is rethrown.
 */
#include "core/settings/settings_repository.h"
#include "core/theme/theme_controller.h"
#include "core/theme/theme_sync_service.h"
#include "core/utils/clock.h"
#include "support/api_harness.h"
#include "support/await.h"
#include "support/theme_palette_printing.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace calyra;
using namespace calyra::test;

// Registering FakeResponse as a metatype lets it be a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(calyra::test::FakeResponse)

namespace {

// The service asks this path first and the bootstrap path only when this one gives no usable
// palette, as the bootstrapRequests column checks.
const QString kTheme = QStringLiteral("/api/calyra/apps/v2/theme");
const QString kBootstrap = QStringLiteral("/api/calyra/apps/v2/bootstrap");

// JSON written with single quotes, which keeps the test tables readable.
QJsonValue json(const char *text)
{
    // Replacing every single quote means no value in these tables can contain an apostrophe. Text
    // that fails to parse yields an empty object, because a null document is not an array.
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text).replace('\'', '"'));
    // Arrays are kept as arrays so a table row can send a data member that is not an object.
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// Builds a palette that differs from the default only in its accent, given as ARGB. For example,
// 0xFF123456 is the opaque colour #123456.
ThemePalette withAccent(QRgb accent)
{
    ThemePalette::Fields fields;
    fields.accent = QColor::fromRgba(accent);
    return ThemePalette(fields);
}

// The cache text is the palette's own JSON serialisation, so a written cache can be compared as an
// exact string.
QString cacheOf(const ThemePalette &palette)
{
    return QString::fromUtf8(palette.toJsonBytes());
}

} // namespace

class ThemeSyncTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Time runs at a hundredth of its normal speed, so the repeated 503 attempts finish quickly.
    // Cleanup restores normal time for the next test.
    void init() { Clock::setScale(0.01); }
    void cleanup() { Clock::reset(); }

    // A null cached string means nothing is stored, while an empty one stores "". The written
    // column says whether the cache must afterwards hold the expected palette in serialised form.
    void fallsBackFromEndpointToBootstrapToCacheToDefault_data()
    {
        QTest::addColumn<FakeResponse>("theme");
        QTest::addColumn<FakeResponse>("bootstrap");
        QTest::addColumn<QString>("cached");
        QTest::addColumn<ThemePalette>("expected");
        QTest::addColumn<bool>("written");
        QTest::addColumn<int>("bootstrapRequests");

        // The bootstrap theme uses an accent member. The earlier cache is an AMOLED variant, so a
        // cache hit can never be mistaken for a fresh server palette.
        const FakeResponse bootstrapTheme = FakeResponse::envelope(json("{'theme':{'accent':'#FF0000BB'}}"));
        const FakeResponse notFound = FakeResponse::status(404);
        const QString earlier = cacheOf(withAccent(0xFF0000CC).withAmoled());

        // The endpoint's gold colour becomes the accent, the bootstrap is never asked (0
        // requests), and the earlier cache is overwritten.
        QTest::newRow("endpoint palette") << FakeResponse::envelope(json("{'gold':'#123456'}")) << bootstrapTheme
                                          << earlier << withAccent(0xFF123456) << true << 0;
        QTest::newRow("endpoint 404, bootstrap theme")
            << notFound << bootstrapTheme << earlier << withAccent(0xFF0000BB) << true << 1;
        QTest::newRow("endpoint ok false, bootstrap theme")
            << FakeResponse::envelopeError(QStringLiteral("theme_disabled")) << bootstrapTheme << QString()
            << withAccent(0xFF0000BB) << true << 1;
        QTest::newRow("endpoint data not an object, bootstrap theme")
            << FakeResponse::envelope(json("[{'gold':'#123456'}]")) << bootstrapTheme << QString()
            << withAccent(0xFF0000BB) << true << 1;
        // The client repeats a 503 before giving up; the test only checks that the bootstrap is
        // then asked once.
        QTest::newRow("endpoint 503 after its repeats, bootstrap theme")
            << FakeResponse::status(503) << bootstrapTheme << QString() << withAccent(0xFF0000BB) << true << 1;
        QTest::newRow("both fail, earlier palette cached")
            << notFound << notFound << earlier << withAccent(0xFF0000CC).withAmoled() << false << 1;
        // A theme member that is text rather than an object is treated like a missing one, so the
        // cache is used.
        QTest::newRow("bootstrap theme not an object, cache")
            << notFound << FakeResponse::envelope(json("{'theme':'#FF0000BB'}")) << earlier
            << withAccent(0xFF0000CC).withAmoled() << false << 1;
        // With no server palette and no cache the default is returned and nothing is written, so
        // the repository still has no theme value.
        QTest::newRow("bootstrap without theme, no cache")
            << notFound << FakeResponse::envelope(json("{'api_version':'2'}")) << QString() << ThemePalette() << false
            << 1;
        // Unreadable caches also give the default palette, but their text is left in place, not
        // cleared.
        QTest::newRow("both fail, cache not JSON")
            << notFound << notFound << QStringLiteral("{not json") << ThemePalette() << false << 1;
        QTest::newRow("both fail, cache not an object")
            << notFound << notFound << QStringLiteral("[1,2]") << ThemePalette() << false << 1;
        // An empty QString is not null, so it is stored; an empty cache is treated as unusable.
        QTest::newRow("both fail, cache empty")
            << notFound << notFound << QStringLiteral("") << ThemePalette() << false << 1;
    }

    void fallsBackFromEndpointToBootstrapToCacheToDefault()
    {
        QFETCH(FakeResponse, theme);
        QFETCH(FakeResponse, bootstrap);
        QFETCH(QString, cached);
        QFETCH(ThemePalette, expected);
        QFETCH(bool, written);
        QFETCH(int, bootstrapRequests);

        ApiHarness h;
        h.server.on("GET", kTheme, theme);
        h.server.on("GET", kBootstrap, bootstrap);
        // isNull separates "no cache at all" from a stored empty string.
        if (!cached.isNull())
            await(h.repo().setThemeJson(cached));

        // syncFromApi resolves to the palette it settled on, whichever source that came from.
        const ThemePalette palette = await(ThemeSyncService(h.client(), h.repo()).syncFromApi());
        QCOMPARE(palette, expected);
        QCOMPARE(h.server.count("GET", kBootstrap), bootstrapRequests);
        // There are three outcomes: a server palette is stored in its serialised form, an absent
        // cache stays absent, and otherwise the earlier text is untouched even when it was
        // unreadable.
        if (written)
            QCOMPARE(h.repo().themeJson(), cacheOf(expected));
        else if (cached.isNull())
            QVERIFY(!h.repo().themeJson().has_value());
        else
            QCOMPARE(h.repo().themeJson(), cached);
    }

    // With the server closed, the cached palette is still returned, and the test expects the
    // session's requireLogin flag to be set by the failed request.
    void unreachableServerFallsBackAndStillRaisesTheLoginFlag()
    {
        ApiHarness h;
        await(h.repo().setThemeJson(cacheOf(withAccent(0xFF0000CC))));
        h.server.close();

        QCOMPARE(await(ThemeSyncService(h.client(), h.repo()).syncFromApi()), withAccent(0xFF0000CC));
        QVERIFY(h.session->requireLogin());
    }

    void failedCacheWriteIsTheOneFailurePassedOn()
    {
        ApiHarness h;
        h.server.on("GET", kTheme, FakeResponse::envelope(json("{'gold':'#123456'}")));
        ThemeController controller(*h.clients, h.repo());
        QSignalSpy changed(&controller, &ThemeController::paletteChanged);
        // Replacing the ini file with a folder of the same path makes the settings save fail while
        // the fetch itself succeeds.
        QFile::remove(h.settings.iniPath());
        QVERIFY(QDir().mkpath(h.settings.iniPath())); // a folder where the file should be: saving fails

        // The cache-write error reaches the caller as PreferenceStoreError, and the controller
        // keeps the default palette without emitting paletteChanged.
        QVERIFY_THROWS_EXCEPTION(PreferenceStoreError, await(controller.syncFromApi()));
        QCOMPARE(controller.palette(), ThemePalette());
        QCOMPARE(changed.count(), 0);
    }

    // The controller starts on the default palette even when a cache exists. initFromCache reads
    // only the repository (no requests), applies the palette, and derives a dark scheme whose
    // primary colour is the accent.
    void controllerStartsWithTheDefaultAndAppliesTheCache()
    {
        ApiHarness h;
        await(h.repo().setThemeJson(cacheOf(withAccent(0xFF0000CC))));
        ThemeController controller(*h.clients, h.repo());
        QCOMPARE(controller.palette(), ThemePalette());
        QSignalSpy changed(&controller, &ThemeController::paletteChanged);

        await(controller.initFromCache());
        QCOMPARE(controller.palette(), withAccent(0xFF0000CC));
        QCOMPARE(controller.darkScheme().primary, QColor::fromRgba(0xFF0000CC));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(h.server.requests().size(), 0);

        // Loading the same palette a second time does not emit again.
        await(controller.initFromCache());
        QCOMPARE(changed.count(), 1); // the same palette again is no change
    }

    void theSyncThatFinishesLastDecides()
    {
        Clock::reset(); // the slow answer must stay within the client's time-outs
        ApiHarness h;
        // The 150 ms delay keeps the endpoint answer pending while the cache is loaded, so the two
        // updates overlap.
        h.server.on("GET", kTheme, FakeResponse::envelope(json("{'gold':'#123456'}")).withDelay(150));
        await(h.repo().setThemeJson(cacheOf(withAccent(0xFF0000CC))));
        ThemeController controller(*h.clients, h.repo());
        QList<QColor> accents;
        connect(&controller, &ThemeController::paletteChanged, this,
                [&] { accents.append(controller.palette().accent()); });

        // The sync request is already in flight when initFromCache applies the cached palette. Its
        // later answer then replaces that palette, and the accents list records both emissions in
        // that order.
        auto sync = controller.syncFromApi();
        await(controller.initFromCache());
        QCOMPARE(controller.palette(), withAccent(0xFF0000CC));
        await(std::move(sync));
        QCOMPARE(controller.palette(), withAccent(0xFF123456));
        QCOMPARE(accents, (QList<QColor>{QColor::fromRgba(0xFF0000CC), QColor::fromRgba(0xFF123456)}));
    }

    // After the server URL changes and the client provider is invalidated, the controller's next
    // sync reaches the other server and caches that server's palette. The controller therefore
    // fetches through the provider each time rather than keeping the first client.
    void controllerSyncsThroughTheCurrentClient()
    {
        ApiHarness h;
        FakeServer other;
        QVERIFY(other.listen());
        other.on("GET", kTheme, FakeResponse::envelope(json("{'gold':'#0000DD'}")));
        h.server.on("GET", kTheme, FakeResponse::envelope(json("{'gold':'#123456'}")));
        ThemeController controller(*h.clients, h.repo());
        await(controller.syncFromApi());
        QCOMPARE(controller.palette(), withAccent(0xFF123456));

        await(h.repo().setServerUrl(other.baseUrl()));
        h.clients->invalidate();
        await(controller.syncFromApi());
        QCOMPARE(controller.palette(), withAccent(0xFF0000DD));
        QCOMPARE(h.repo().themeJson(), cacheOf(withAccent(0xFF0000DD)));
    }
};

CALYRA_TEST_GUILESS_MAIN(ThemeSyncTest)
#include "tst_theme_sync.moc"
