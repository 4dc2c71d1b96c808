/*
 * Tests that DataProviders hands out shared, reference-counted sources. Asking twice for the same
 * key gives the same object and a single fetch, the key stays alive in the registry until its last
 * holder is released, and families are told apart by their text argument. Each test builds a
 * Fixture whose fake server answers the catalogue routes, drives the providers, then checks the
 * sources' states and the number of requests the server recorded. Tests that re-request a key
 * after releasing it flush deferred deletions first, so the old source is really gone.
 */
#include "core/reactive/data_source_registry.h"
#include "features/data_keys.h"
#include "features/data_providers.h"
#include "features/library/favorites.h"
#include "features/library/playlists_actions.h"
#include "support/api_harness.h"
#include "support/await.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace calyra;
using namespace calyra::test;

namespace {

const QString kApi = QStringLiteral("/api/calyra/apps/v2");
const QString kTracks = kApi + QStringLiteral("/catalog/tracks");
const QString kAlbums = kApi + QStringLiteral("/catalog/albums");
const QString kSearch = kApi + QStringLiteral("/catalog/search");

// Builds objects that carry only an id: {"t1", "t2"} gives [{"id":"t1"},{"id":"t2"}], the minimum
// a track list needs here.
QJsonArray trackList(std::initializer_list<const char *> ids)
{
    QJsonArray list;
    for (const char *id : ids)
        list.append(QJsonObject{{QStringLiteral("id"), QString::fromLatin1(id)}});
    return list;
}

// Sources are deleted from the event loop once their last holder lets go.
void flushDisposals()
{
    // Delivers only the pending DeferredDelete events, so queued deleteLater calls run now without
    // spinning the event loop for other work.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct Fixture
{
    Fixture()
    {
        h.server.on("GET", kTracks, FakeResponse::envelope(trackList({"t1", "t2"})));
        h.server.on("GET", kAlbums, FakeResponse::envelope(QJsonArray{QJsonObject{{QStringLiteral("id"), "a1"}}}));
        // Any path under the album route echoes its last segment as the album id, so
        // /catalog/albums/1 answers {"id":"1"} and each detail source can be checked against its
        // key.
        h.server.onPrefix("GET", kAlbums + QLatin1Char('/'), [](const RecordedRequest &request) {
            return FakeResponse::envelope(
                QJsonObject{{QStringLiteral("id"), request.path.section(QLatin1Char('/'), -1)}});
        });
        // Echoes the fully decoded q parameter as the single track id, so a search for " air "
        // returns a track whose id is " air ", spaces kept.
        h.server.on("GET", kSearch, [](const RecordedRequest &request) {
            return FakeResponse::envelope(
                trackList({qPrintable(request.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded))}));
        });
    }

    ApiHarness h;
    // Declared after h so it is built once the harness and its clients exist.
    DataProviders providers{*h.clients};
};

} // namespace

class DataProvidersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void holdersShareOneFetchUntilTheLastLeaves()
    {
        Fixture f;
        auto first = f.providers.tracksProvider();
        auto second = f.providers.tracksProvider();
        // Same pointer and, below, one GET: the second holder joins the first source instead of
        // starting a second fetch.
        QCOMPARE(first.get(), second.get());
        QTRY_VERIFY(first->hasValue());
        QCOMPARE(first->value().value()->size(), 2);
        QCOMPARE(f.h.server.count("GET", kTracks), 1);

        first.reset();
        QVERIFY(f.providers.registry().isAlive(data_keys::tracks()));
        second.reset();
        // Liveness ends as soon as the last holder resets, before any deferred deletion is
        // flushed.
        QVERIFY(!f.providers.registry().isAlive(data_keys::tracks()));

        auto again = f.providers.tracksProvider();
        // A new source for a dead key starts loading again with no cached value, which is why the
        // GET count reaches 2.
        QVERIFY(again->loading());
        QVERIFY(!again->hasValue());
        QTRY_VERIFY(again->hasValue());
        QCOMPARE(f.h.server.count("GET", kTracks), 2);
    }

    void familiesAreKeyedByText()
    {
        Fixture f;
        auto a = f.providers.albumDetailProvider(QStringLiteral("1"));
        auto b = f.providers.albumDetailProvider(QStringLiteral("1"));
        auto c = f.providers.albumDetailProvider(QStringLiteral("2"));
        QCOMPARE(a.get(), b.get());
        // Different text gives a different source, and each text triggers its own request.
        QVERIFY(a.get() != c.get());
        QTRY_VERIFY(a->hasValue() && c->hasValue());
        QCOMPARE(a->value().value()->id(), QStringLiteral("1"));
        QCOMPARE(c->value().value()->id(), QStringLiteral("2"));
        QCOMPARE(f.h.server.count("GET", kAlbums + QStringLiteral("/1")), 1);
        QCOMPARE(f.h.server.count("GET", kAlbums + QStringLiteral("/2")), 1);

        // A track's detail and its lyrics are separate families under the same identifier.
        f.h.server.on("GET", kTracks + QStringLiteral("/1"),
                      FakeResponse::envelope(QJsonObject{{QStringLiteral("id"), "1"}}));
        f.h.server.on("GET", kTracks + QStringLiteral("/1/lyrics"),
                      FakeResponse::envelope(QJsonObject{{QStringLiteral("lyrics"), "la"}}));
        auto track = f.providers.trackDetailProvider(QStringLiteral("1"));
        auto lyrics = f.providers.trackLyricsProvider(QStringLiteral("1"));
        QTRY_VERIFY(track->hasValue() && lyrics->hasValue());
        QCOMPARE(*lyrics->value().value()->lyrics(), QStringLiteral("la"));
    }

    void lastTracksLiveWhileACatalogueSourceIsHeld()
    {
        Fixture f;
        auto tracks = f.providers.tracksProvider();
        auto albums = f.providers.albumsProvider();
        QTRY_VERIFY(tracks->hasValue() && albums->hasValue());

        // From here the track route fails, so any value the re-created source shows can only come
        // from the earlier load.
        f.h.server.on("GET", kTracks, FakeResponse::status(500));
        tracks.reset();
        flushDisposals();
        // The album list still holds the repository: the track list falls back.
        tracks = f.providers.tracksProvider();
        QTRY_VERIFY(!tracks->loading());
        QVERIFY(tracks->hasValue());
        QCOMPARE(tracks->value().value()->first().id(), QStringLiteral("t1"));

        tracks.reset();
        albums.reset();
        flushDisposals();
        // No catalogue source was left: a fresh repository has nothing to fall back on.
        tracks = f.providers.tracksProvider();
        // With nothing to fall back on, the 500 surfaces as an error with no value.
        QTRY_VERIFY(tracks->hasError());
        QVERIFY(!tracks->hasValue());
    }

    void searchRunsAgainWhenTheClientIsRebuilt()
    {
        Fixture f;
        auto search = f.providers.searchTracksProvider(QStringLiteral(" air "));
        auto dropped = f.providers.searchTracksProvider(QStringLiteral("gone"));
        auto tracks = f.providers.tracksProvider();
        QTRY_VERIFY(search->hasValue() && dropped->hasValue() && tracks->hasValue());
        // The query reaches the server untrimmed, as the echoed id shows.
        QCOMPARE(search->value().value()->first().id(), QStringLiteral(" air "));
        dropped.reset();
        // Two searches were sent, one per distinct text; dropping one does not add or cancel
        // requests.
        QCOMPARE(f.h.server.count("GET", kSearch), 2);

        // Points the repository at a /sub/ base so requests after the rebuild land on a different
        // route and can be counted apart.
        await(f.h.repo().setServerUrl(f.h.server.baseUrl() + QStringLiteral("/sub/")));
        f.h.server.on("GET", QStringLiteral("/sub") + kSearch, FakeResponse::envelope(trackList({"new"})));
        f.h.clients->invalidate();
        // Invalidating the clients restarts the held search at once, while the track list keeps
        // its value and is not fetched again.
        QVERIFY(search->loading());
        QVERIFY(!tracks->loading());
        QTRY_VERIFY(!search->loading());
        QCOMPARE(search->value().value()->first().id(), QStringLiteral("new"));
        QCOMPARE(f.h.server.requests().last().query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded),
                 QStringLiteral(" air "));
        // Only the search still held re-runs: the released "gone" search is not sent to the new
        // route.
        QCOMPARE(f.h.server.count("GET", QStringLiteral("/sub") + kSearch), 1);
        QCOMPARE(f.h.server.count("GET", kTracks), 1);
    }

    void blankSearchIsEmptyWithoutARequest()
    {
        Fixture f;
        // A query of only whitespace yields an empty list and sends nothing, unlike " air ", which
        // is sent as typed.
        auto search = f.providers.searchTracksProvider(QStringLiteral("   "));
        QTRY_VERIFY(search->hasValue());
        QVERIFY(search->value().value()->isEmpty());
        QCOMPARE(f.h.server.requests().size(), 0);
    }

    void controllersAreSharedWhileHeld()
    {
        Fixture f;
        f.h.server.on("GET", kApi + QStringLiteral("/library/favorites"), FakeResponse::envelope(trackList({"f1"})));
        auto favorites = f.providers.favoritesProvider();
        // The temporary returned here is released right away, yet the held favorites source keeps
        // the same instance alive.
        QCOMPARE(f.providers.favoritesProvider().get(), favorites.get());
        QTRY_VERIFY(favorites->hasValue());
        QCOMPARE(favorites->value().value()->first().id(), QStringLiteral("f1"));

        auto actions = f.providers.playlistsActionsProvider();
        QCOMPARE(f.providers.playlistsActionsProvider().get(), actions.get());

        auto repository = f.providers.catalogRepositoryProvider();
        QCOMPARE(f.providers.catalogRepositoryProvider().get(), repository.get());
    }
};

CALYRA_TEST_GUILESS_MAIN(DataProvidersTest)
#include "tst_data_providers.moc"
