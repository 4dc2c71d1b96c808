/*
 * Tests TrackContextMenu, the per-track menu built on DataProviders and a fake server. Fixture
 * starts a server that answers with a favourites list, opens a menu and records its
 * messageRequested, navigationRequested and finished signals in spies; each open replaces the
 * spies. The tests cover each entry: the favourite label and toggle, opening the album with the
 * exact title, the track page, and the playlist sheet with naming and creating a playlist. They
 * check the requests sent, the messages and their durations, the navigation arguments and the
 * phase reached. Others check that a destroyed screen silences a flow, that a newer menu ends a
 * read-only flow and releases the favourites data, and the track count subtitle.
 */
#include "core/reactive/data_source_registry.h"
#include "core/utils/clock.h"
#include "features/data_keys.h"
#include "features/data_providers.h"
#include "features/library/track_context_menu.h"
#include "support/api_harness.h"
#include "support/await.h"
#include "support/test_tracks.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <optional>

using namespace calyra;
using namespace calyra::test;

namespace {

// The paths below are all built on this base.
const QString kApi = QStringLiteral("/api/calyra/apps/v2");
const QString kFavorites = kApi + QStringLiteral("/library/favorites");
const QString kToggle = kApi + QStringLiteral("/library/favorites/toggle");
const QString kAlbums = kApi + QStringLiteral("/catalog/albums");
const QString kPlaylists = kApi + QStringLiteral("/playlists");

QJsonObject trackJson(const QString &id)
{
    // The title is the id upper-cased, so each fake track reads differently.
    return {{QStringLiteral("id"), id}, {QStringLiteral("title"), id.toUpper()}};
}

QJsonArray tracksJson(const QStringList &ids)
{
    QJsonArray list;
    for (const QString &id : ids)
        list.append(trackJson(id));
    return list;
}

Track track(const QString &id, std::optional<QString> album = std::nullopt)
{
    // The callback moves album into the track's fields; std::nullopt leaves the track without an
    // album.
    return makeTrack(id, [&](Track::Fields &fields) { fields.album = std::move(album); });
}

struct Fixture
{
    // Every fixture answers the favourites GET, delayed by favoritesDelayMs, so a menu can be
    // tested both before and after the list arrives.
    explicit Fixture(const QStringList &favorites = {}, int favoritesDelayMs = 0)
    {
        h.server.on("GET", kFavorites, FakeResponse::envelope(tracksJson(favorites)).withDelay(favoritesDelayMs));
    }

    // A menu for `t`, opened from `screen` (none: never held back). Settled: once it knows the
    // favourites, so no load is left running when the server goes away.
    std::unique_ptr<TrackContextMenu> open(const Track &t, QObject *screen = nullptr, bool settled = true)
    {
        // Each open builds new spies, so the spies of an earlier menu must be moved out first, as
        // anotherMenuEndsAFlowThatOnlyReads does.
        auto menu = std::make_unique<TrackContextMenu>(providers, t, screen);
        messages = std::make_unique<QSignalSpy>(menu.get(), &TrackContextMenu::messageRequested);
        navigations = std::make_unique<QSignalSpy>(menu.get(), &TrackContextMenu::navigationRequested);
        finished = std::make_unique<QSignalSpy>(menu.get(), &TrackContextMenu::finished);
        // On timeout only a warning is logged; the test goes on and fails at its own checks.
        if (settled && !QTest::qWaitFor([&menu] { return menu->favoriteKnown(); }))
            qWarning("favourites did not load");
        return menu;
    }

    // The one message shown, as "text|ms"; empty when none.
    [[nodiscard]] QString message() const
    {
        if (messages->isEmpty())
            return {};
        // Reads the last emission: argument 0 is the text and argument 1 the duration in ms, e.g.
        // "Ajouté à la playlist.|2000".
        return messages->constLast().at(0).toString() + '|' + QString::number(messages->constLast().at(1).toInt());
    }

    // h must stay declared before providers, which is built from h.clients; members are
    // initialised in declaration order and destroyed in reverse.
    ApiHarness h;
    DataProviders providers{*h.clients};
    std::unique_ptr<QSignalSpy> messages;
    std::unique_ptr<QSignalSpy> navigations;
    std::unique_ptr<QSignalSpy> finished;
};

} // namespace

class ContextMenuTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Only the clock is reset after each test; this test class sets no scale.
    void cleanup() { Clock::reset(); }

    void favouriteEntryWaitsForTheListAndFollowsIt_data()
    {
        QTest::addColumn<QStringList>("favorites");
        QTest::addColumn<QString>("trackId");
        QTest::addColumn<QString>("label");
        // When the track is held, the label offers to remove it.
        QTest::newRow("held") << QStringList{"a", "t1"} << "t1"
                              << "Retirer des favoris";
        QTest::newRow("not held") << QStringList{"a"} << "t1"
                                  << "Ajouter aux favoris";
        QTest::newRow("no favourites") << QStringList{} << "t1"
                                       << "Ajouter aux favoris";
    }
    void favouriteEntryWaitsForTheListAndFollowsIt()
    {
        QFETCH(QStringList, favorites);
        QFETCH(QString, trackId);
        QFETCH(QString, label);

        // The 100 ms delay together with settled set to false lets the test see the menu before
        // the list has arrived.
        Fixture f(favorites, 100);
        auto menu = f.open(track(trackId), nullptr, false);
        QVERIFY(!menu->favoriteKnown());
        QTRY_VERIFY(menu->favoriteKnown());
        QCOMPARE(menu->favoriteLabel(), label);
        // Waiting for the list and reading the label make just one favourites request.
        QCOMPARE(f.h.server.count("GET", kFavorites), 1);
    }

    void favouriteToggleReportsOnlyFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // A success shows no message, so message() is empty.
        QTest::newRow("accepted") << 200 << "";
        // A refusal is reported with a 4000 ms message.
        QTest::newRow("refused") << 500 << "Impossible de modifier le favori.|4000";
    }
    void favouriteToggleReportsOnlyFailures()
    {
        QFETCH(int, status);
        QFETCH(QString, message);

        Fixture f({"t1"});
        // The toggle's success answer is a plain true inside the envelope.
        f.h.server.on("POST", kToggle,
                      status == 200 ? FakeResponse::envelope(QJsonValue(true)) : FakeResponse::status(status));
        auto menu = f.open(track("t1"));
        menu->chooseFavorite();
        // finished is emitted once the toggle's answer is handled, whether it succeeded or not.
        QTRY_COMPARE(f.finished->count(), 1);

        QCOMPARE(f.h.server.count("POST", kToggle), 1);
        // The toggle body names the track by its id.
        QCOMPARE(f.h.server.lastRequest().jsonBody()["trackId"].toString(), QStringLiteral("t1"));
        QCOMPARE(f.message(), message);
        QCOMPARE(menu->phase(), TrackContextMenu::Phase::Done);
    }

    void albumEntryOpensTheExactTitle_data()
    {
        QTest::addColumn<std::optional<QString>>("album");
        QTest::addColumn<bool>("hasAlbum");
        QTest::addColumn<QString>("opened");
        // Matching is exact and case-sensitive: 'blue ' with its trailing space is skipped, and of
        // the two 'Blue' albums the first, a2, is opened.
        QTest::newRow("exact title") << std::optional<QString>("Blue") << true << "a2";
        QTest::newRow("differs in case") << std::optional<QString>("BLUE") << true << "";
        QTest::newRow("no such album") << std::optional<QString>("Green") << true << "";
        // A title of spaces only counts as no album, like an absent one.
        QTest::newRow("blank") << std::optional<QString>("   ") << false << "";
        QTest::newRow("absent") << std::optional<QString>() << false << "";
    }
    void albumEntryOpensTheExactTitle()
    {
        QFETCH(std::optional<QString>, album);
        QFETCH(bool, hasAlbum);
        QFETCH(QString, opened);

        Fixture f;
        // The 50 ms delay makes chooseAlbum wait for the catalogue before it decides.
        f.h.server.on("GET", kAlbums,
                      FakeResponse::envelope(QJsonArray{QJsonObject{{"id", "a1"}, {"title", "blue "}},
                                                        QJsonObject{{"id", "a2"}, {"title", "Blue"}},
                                                        QJsonObject{{"id", "a3"}, {"title", "Blue"}}})
                          .withDelay(50));
        auto menu = f.open(track("t1", album));
        QCOMPARE(menu->hasAlbum(), hasAlbum);
        if (!hasAlbum) {
            // Without an album the label is empty.
            QCOMPARE(menu->albumLabel(), QString());
            return;
        }
        QCOMPARE(menu->albumLabel(), QStringLiteral("Voir l'album « %1 »").arg(*album));
        menu->chooseAlbum();
        QTRY_COMPARE(f.finished->count(), 1);
        QCOMPARE(f.navigations->count(), opened.isEmpty() ? 0 : 1);
        if (!opened.isEmpty())
            QCOMPARE(f.navigations->constFirst(), (QVariantList{"album-detail", opened}));
        // Not finding the album ends the flow without navigating and without any message.
        QCOMPARE(f.messages->count(), 0);
    }

    void trackPageEntryOpensTheTrack()
    {
        Fixture f;
        auto menu = f.open(track("t 1"));
        // The track page needs no request, so navigation and finished both happen during the call
        // itself.
        menu->chooseTrackPage();
        QCOMPARE(f.navigations->count(), 1);
        // The id is passed on as it stands, space included.
        QCOMPARE(f.navigations->constFirst(), (QVariantList{"track-detail", "t 1"}));
        QCOMPARE(f.finished->count(), 1);
    }

    void firstPlaylistIsCreatedAndTheTrackAdded()
    {
        Fixture f;
        f.h.server.on("GET", kPlaylists, FakeResponse::envelope(QJsonArray{}));
        f.h.server.on("POST", kPlaylists,
                      FakeResponse::envelope(QJsonObject{{"id", "p9"}, {"name", "Road trip"}, {"track_count", 0}}));
        f.h.server.on("POST", kPlaylists + "/p9/tracks", FakeResponse::envelope(QJsonValue(true)));
        auto menu = f.open(track("t1"));

        menu->choosePlaylist();
        QTRY_COMPARE(menu->phase(), TrackContextMenu::Phase::Sheet);
        // An empty playlist list still opens the sheet, with nothing to pick.
        QCOMPARE(menu->playlists()->count(), 0);
        menu->pickNewPlaylist();
        QCOMPARE(menu->phase(), TrackContextMenu::Phase::Naming);
        // The surrounding spaces are trimmed before the name is sent, as the create body below
        // shows.
        menu->submitName(QStringLiteral("  Road trip "));
        QTRY_COMPARE(f.finished->count(), 1);

        QCOMPARE(f.h.server.requests("POST", kPlaylists).constFirst().jsonBody(),
                 QJsonValue(QJsonObject{{"name", "Road trip"}}));
        // The track is added under the id from the create answer, p9.
        QCOMPARE(f.h.server.requests("POST", kPlaylists + "/p9/tracks").constFirst().jsonBody(),
                 QJsonValue(QJsonObject{{"track_ids", QJsonArray{"t1"}}}));
        // Success shows a 2000 ms message, shorter than the 4000 ms failure messages.
        QCOMPARE(f.message(), QStringLiteral("Ajouté à la playlist.|2000"));
    }

    void playlistFlowFailures_data()
    {
        QTest::addColumn<int>("createStatus");
        QTest::addColumn<int>("addStatus");
        QTest::addColumn<int>("addRequests");
        QTest::addColumn<QString>("message");
        // When creating fails the add is never sent, so addRequests is 0.
        QTest::newRow("create fails") << 400 << 200 << 0 << "Impossible de créer la playlist.|4000";
        QTest::newRow("add fails") << 200 << 400 << 1 << "Impossible d'ajouter la piste.|4000";
    }
    void playlistFlowFailures()
    {
        QFETCH(int, createStatus);
        QFETCH(int, addStatus);
        QFETCH(int, addRequests);
        QFETCH(QString, message);

        Fixture f;
        f.h.server.on("GET", kPlaylists, FakeResponse::envelope(QJsonArray{}));
        // The create answer carries the p9 id with createStatus, so a failing status still comes
        // with a body.
        f.h.server.on("POST", kPlaylists, FakeResponse::envelope(QJsonObject{{"id", "p9"}}).withStatus(createStatus));
        f.h.server.on("POST", kPlaylists + "/p9/tracks",
                      FakeResponse::envelope(QJsonValue(true)).withStatus(addStatus));
        auto menu = f.open(track("t1"));
        menu->choosePlaylist();
        QTRY_COMPARE(menu->phase(), TrackContextMenu::Phase::Sheet);
        menu->pickNewPlaylist();
        menu->submitName(QStringLiteral("Mix"));
        QTRY_COMPARE(f.finished->count(), 1);
        QCOMPARE(f.h.server.count("POST", kPlaylists + "/p9/tracks"), addRequests);
        QCOMPARE(f.message(), message);
    }

    void sheetListsPlaylistsAndAddsToTheChosenOne()
    {
        Fixture f;
        f.h.server.on("GET", kPlaylists,
                      FakeResponse::envelope(
                          QJsonArray{QJsonObject{{"id", "p1"}, {"name", "Un"}, {"track_count", 1}},
                                     QJsonObject{{"id", "p2"}, {"name", "Deux"}, {"track_count", 2}}}));
        f.h.server.on("POST", kPlaylists + "/p2/tracks", FakeResponse::envelope(QJsonValue(true)));
        auto menu = f.open(track("t1"));
        menu->choosePlaylist();
        QTRY_COMPARE(menu->phase(), TrackContextMenu::Phase::Sheet);
        QCOMPARE(menu->playlists()->count(), 2);
        menu->pickPlaylist(QStringLiteral("p2"));
        QTRY_COMPARE(f.finished->count(), 1);
        QCOMPARE(f.h.server.count("POST", kPlaylists + "/p2/tracks"), 1);
        // Picking an existing playlist adds to it directly, without creating one.
        QCOMPARE(f.h.server.count("POST", kPlaylists), 0);
        QCOMPARE(f.message(), QStringLiteral("Ajouté à la playlist.|2000"));
    }

    void unreadablePlaylistsGiveAnEmptySheet()
    {
        Fixture f;
        // A failed playlist read is not reported: the sheet simply opens empty.
        f.h.server.on("GET", kPlaylists, FakeResponse::status(404));
        auto menu = f.open(track("t1"));
        menu->choosePlaylist();
        QTRY_COMPARE(menu->phase(), TrackContextMenu::Phase::Sheet);
        QCOMPARE(menu->playlists()->count(), 0);
        QCOMPARE(f.messages->count(), 0);
    }

    void blankNameOrDismissalChangesNothing_data()
    {
        QTest::addColumn<bool>("dismiss");
        QTest::newRow("blank name") << false;
        QTest::newRow("dialog dismissed") << true;
    }
    void blankNameOrDismissalChangesNothing()
    {
        QFETCH(bool, dismiss);

        Fixture f;
        f.h.server.on("GET", kPlaylists, FakeResponse::envelope(QJsonArray{}));
        auto menu = f.open(track("t1"));
        menu->choosePlaylist();
        QTRY_COMPARE(menu->phase(), TrackContextMenu::Phase::Sheet);
        menu->pickNewPlaylist();
        if (dismiss)
            menu->dismiss();
        else
            menu->submitName(QStringLiteral("   "));
        // Both end the flow during the call, without a request or a message.
        QCOMPARE(menu->phase(), TrackContextMenu::Phase::Done);
        QCOMPARE(f.finished->count(), 1);
        QCOMPARE(f.h.server.count("POST", kPlaylists), 0);
        QCOMPARE(f.messages->count(), 0);
    }

    void nothingFollowsOnceTheScreenIsGone_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("favourite") << "favourite";
        QTest::newRow("album") << "album";
        QTest::newRow("playlist") << "playlist";
    }
    void nothingFollowsOnceTheScreenIsGone()
    {
        QFETCH(QString, entry);

        Fixture f({"t1"});
        f.h.server.on("POST", kToggle, FakeResponse::status(500).withDelay(100));
        f.h.server.on("GET", kAlbums,
                      FakeResponse::envelope(QJsonArray{QJsonObject{{"id", "a1"}, {"title", "Blue"}}}).withDelay(100));
        f.h.server.on("GET", kPlaylists, FakeResponse::envelope(QJsonArray{}));
        // The delays keep each flow waiting on its request (toggle, album list or create) when the
        // screen is destroyed.
        f.h.server.on("POST", kPlaylists, FakeResponse::envelope(QJsonObject{{"id", "p9"}}).withDelay(100));
        f.h.server.on("POST", kPlaylists + "/p9/tracks", FakeResponse::envelope(QJsonValue(true)));
        auto screen = std::make_unique<QObject>();
        auto menu = f.open(track("t1", QStringLiteral("Blue")), screen.get());
        if (entry == "favourite") {
            menu->chooseFavorite();
        } else if (entry == "album") {
            menu->chooseAlbum();
        } else {
            menu->choosePlaylist();
            QTRY_COMPARE(menu->phase(), TrackContextMenu::Phase::Sheet);
            menu->pickNewPlaylist();
            menu->submitName(QStringLiteral("Mix"));
        }
        // All three entries are waiting on the server at this point.
        QCOMPARE(menu->phase(), TrackContextMenu::Phase::Waiting);
        // Destroying the screen that opened the menu ends the flow: the late answers, a 500 that
        // would be reported and an album that would be opened, produce neither a message nor a
        // navigation.
        screen.reset();
        QTRY_COMPARE(f.finished->count(), 1);
        QCOMPARE(f.messages->count(), 0);
        QCOMPARE(f.navigations->count(), 0);
    }

    // Another menu opened while this one waits on a read or shows a choice: its flow ends at once
    // and lets go of the favourites; the answers it waited for change nothing when they come.
    void anotherMenuEndsAFlowThatOnlyReads_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("favourites loading") << "menu";
        QTest::newRow("playlists loading") << "playlists";
        QTest::newRow("sheet shown") << "sheet";
        QTest::newRow("naming") << "naming";
        QTest::newRow("album loading") << "album";
    }
    void anotherMenuEndsAFlowThatOnlyReads()
    {
        QFETCH(QString, step);

        // Favourites arrive after 100 ms, so the 'menu' step supersedes while they are still
        // loading.
        Fixture f({"t1"}, 100);
        f.h.server.on("GET", kPlaylists,
                      FakeResponse::envelope(QJsonArray{QJsonObject{{"id", "p1"}, {"name", "Un"}, {"track_count", 1}}})
                          .withDelay(step == "playlists" ? 100 : 0));
        f.h.server.on("GET", kAlbums,
                      FakeResponse::envelope(QJsonArray{QJsonObject{{"id", "a1"}, {"title", "Blue"}}}).withDelay(100));
        DataSourceRegistry &registry = f.providers.registry();
        // Only the sheet and naming steps wait for the favourites first; the other steps leave
        // that load running.
        auto first = f.open(track("t1", QStringLiteral("Blue")), nullptr, step == "sheet" || step == "naming");
        // The first menu's spies are moved out before the second open replaces the fixture's.
        const auto firstMessages = std::move(f.messages);
        const auto firstNavigations = std::move(f.navigations);
        const auto firstFinished = std::move(f.finished);
        if (step == "album") {
            first->chooseAlbum();
        } else if (step != "menu") {
            first->choosePlaylist();
            if (step != "playlists")
                QTRY_COMPARE(first->phase(), TrackContextMenu::Phase::Sheet);
            if (step == "naming")
                first->pickNewPlaylist();
        }
        // While the first menu is open, the favourites data is alive in the registry.
        QVERIFY(registry.isAlive(data_keys::favorites()));

        // supersede stands for another menu being opened.
        first->supersede();
        QCOMPARE(first->phase(), TrackContextMenu::Phase::Done);
        QCOMPARE(firstFinished->count(), 1);
        // Ending the flow releases the favourites, including in the steps where their load has not
        // finished.
        QVERIFY(!registry.isAlive(data_keys::favorites()));

        // The second menu starts afresh and its flow runs as usual.
        auto second = f.open(track("t1"));
        // The second menu shows t1 as held once its own open has settled.
        QCOMPARE(second->favoriteLabel(), QStringLiteral("Retirer des favoris"));
        second->choosePlaylist();
        QTRY_COMPARE(second->phase(), TrackContextMenu::Phase::Sheet);
        QCOMPARE(second->playlists()->count(), 1);
        // Neither the albums nor the playlists data stays alive in the registry once the reads
        // finish, even while the second menu's sheet is showing.
        QTRY_VERIFY(!registry.isAlive(data_keys::albums()) && !registry.isAlive(data_keys::playlists()));

        QCOMPARE(first->phase(), TrackContextMenu::Phase::Done);
        QCOMPARE(firstFinished->count(), 1);
        QCOMPARE(firstMessages->count(), 0);
        QCOMPARE(firstNavigations->count(), 0);
        // The first menu keeps a playlist list only when the sheet was shown before it was
        // superseded; answers arriving after supersede do not fill it.
        QCOMPARE(first->playlists()->count(), step == "naming" || step == "sheet" ? 1 : 0);
        first.reset();
        second->dismiss();
        // With the first menu destroyed and the second dismissed, nothing holds the favourites.
        QVERIFY(!registry.isAlive(data_keys::favorites()));
    }

    void anotherMenuLeavesAChangeUnderWayToFinish()
    {
        Fixture f({"t1"});
        f.h.server.on("POST", kToggle, FakeResponse::status(500).withDelay(100));
        auto first = f.open(track("t1"));
        first->chooseFavorite();
        // A change already sent is not cut short by supersede.
        first->supersede();
        // The flow stays Waiting and still reports the failure when the answer comes.
        QCOMPARE(first->phase(), TrackContextMenu::Phase::Waiting);
        QTRY_COMPARE(f.finished->count(), 1);
        QCOMPARE(f.message(), QStringLiteral("Impossible de modifier le favori.|4000"));
        QCOMPARE(f.h.server.count("POST", kToggle), 1);
    }

    void playlistSubtitle_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        // Counts 0 and 1 take the singular, and 2 or more take the plural.
        QTest::newRow("0") << qint64(0) << "0 piste";
        QTest::newRow("1") << qint64(1) << "1 piste";
        QTest::newRow("2") << qint64(2) << "2 pistes";
    }
    void playlistSubtitle()
    {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QCOMPARE(TrackContextMenu::playlistSubtitle(count), text);
    }
};

CALYRA_TEST_GUILESS_MAIN(ContextMenuTest)
#include "tst_context_menu.moc"
