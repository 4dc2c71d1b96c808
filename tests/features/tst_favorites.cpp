/*
 * Tests Favorites, which toggles a track in the loaded favorites list optimistically: the changed
 * list is published before the toggle POST answers, and a refused toggle restores the list that
 * toggle started from. The Fixture serves a stored list and a toggle answer with a chosen status
 * and delay, and loaded() waits until the list has a value. Further tests toggle while the list is
 * still loading, after a failed load and after the Favorites object is destroyed, counting GETs
 * and POSTs on the fake server.
 */
#include "core/api/http_failure.h"
#include "features/library/data/library_repository.h"
#include "features/library/favorites.h"
#include "support/api_harness.h"
#include "support/await.h"
#include "support/test_tracks.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace calyra;
using namespace calyra::test;

namespace {

const QString kFavorites = QStringLiteral("/api/calyra/apps/v2/library/favorites");
const QString kToggle = QStringLiteral("/api/calyra/apps/v2/library/favorites/toggle");

// Every served track is marked is_favorite and gets its uppercased id as title, so the tests can
// check the flag after a toggle.
QJsonArray trackList(const QStringList &ids)
{
    QJsonArray list;
    for (const QString &id : ids)
        list.append(QJsonObject{{QStringLiteral("id"), id},
                                {QStringLiteral("title"), id.toUpper()},
                                {QStringLiteral("is_favorite"), true}});
    return list;
}

// The flag is set by the caller; the data rows show it does not decide whether the track is added
// or removed.
Track track(const QString &id, bool favorite = false)
{
    return makeTrack(id, [&](Track::Fields &fields) { fields.isFavorite = favorite; });
}

// Assumes the list has a value; call it only after loading succeeded.
QStringList ids(const Favorites &favorites)
{
    QStringList list;
    for (const Track &t : *favorites.value().value())
        list << t.id();
    return list;
}

// Awaits the task and returns the exception it threw, or null when it finished normally.
std::exception_ptr failureOf(QCoro::Task<> task)
{
    try {
        await(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// Rethrows to inspect the type: an HttpFailure yields its status, any other exception yields
// nullopt.
std::optional<int> statusOf(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const HttpFailure &f) {
        return f.statusCode();
    } catch (...) {
    }
    return std::nullopt;
}

struct Fixture
{
    // A toggleStatus of 200 answers an envelope holding true; any other value answers with that
    // bare status.
    explicit Fixture(const QStringList &stored, int toggleStatus = 200, int toggleDelayMs = 0)
    {
        h.server.on("GET", kFavorites, FakeResponse::envelope(trackList(stored)));
        answerToggle(toggleStatus, toggleDelayMs);
    }

    void answerToggle(int status, int delayMs = 0)
    {
        h.server.on("POST", kToggle,
                    (status == 200 ? FakeResponse::envelope(QJsonValue(true)) : FakeResponse::status(status))
                        .withDelay(delayMs));
    }

    [[nodiscard]] std::unique_ptr<Favorites> loaded()
    {
        auto favorites = std::make_unique<Favorites>(library);
        // QTRY_VERIFY returns from the enclosing function on failure, which needs a void function;
        // the lambda gives it one so loaded() can still return the pointer.
        [&] { QTRY_VERIFY(favorites->hasValue()); }();
        return favorites;
    }

    ApiHarness h;
    LibraryRepository library{*h.clients};
};

} // namespace

class FavoritesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decidesFromTheLoadedList_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("toggled");
        QTest::addColumn<bool>("toggledIsFavorite");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("absent is appended") << QStringList{"a", "b"} << "c" << false << QStringList{"a", "b", "c"};
        QTest::newRow("its own flag does not matter") << QStringList{"a"} << "c" << true << QStringList{"a", "c"};
        QTest::newRow("present is removed") << QStringList{"a", "b", "c"} << "b" << false << QStringList{"a", "c"};
        // Every copy of the toggled id is removed: {"b","a","b"} toggling "b" leaves {"a"}.
        QTest::newRow("duplicates all go") << QStringList{"b", "a", "b"} << "b" << true << QStringList{"a"};
        QTest::newRow("empty list") << QStringList{} << "a" << false << QStringList{"a"};
    }
    void decidesFromTheLoadedList()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, toggled);
        QFETCH(bool, toggledIsFavorite);
        QFETCH(QStringList, expected);

        // The 100 ms toggle delay keeps the POST unanswered while the optimistic list is checked.
        Fixture f(stored, 200, 100);
        auto favorites = f.loaded();
        auto pending = favorites->toggle(track(toggled, toggledIsFavorite));
        // Published before the server answers.
        QCOMPARE(ids(*favorites), expected);
        QVERIFY(!favorites->loading());
        await(std::move(pending));

        QCOMPARE(ids(*favorites), expected);
        // The appended track was built with isFavorite false, yet every entry ends up flagged
        // favorite.
        for (const Track &t : *favorites->value().value())
            QVERIFY(t.isFavorite());
        QCOMPARE(f.h.server.count("POST", kToggle), 1);
        QCOMPARE(f.h.server.lastRequest().jsonBody().toObject(), (QJsonObject{{QStringLiteral("trackId"), toggled}}));
        QCOMPARE(f.h.server.count("GET", kFavorites), 1); // no reload after success
    }

    void aRefusedToggleRestoresTheListExactly()
    {
        Fixture f({"a", "b"}, 500, 100);
        auto favorites = f.loaded();
        // Snapshot of state and list, compared after the rollback.
        const AsyncValue<QList<Track>> before = favorites->value();

        auto pending = favorites->toggle(track(QStringLiteral("a")));
        QCOMPARE(ids(*favorites), QStringList{"b"});
        const auto failure = failureOf(std::move(pending));
        QCOMPARE(statusOf(failure), 500);
        QCOMPARE(favorites->value().state(), before.state());
        QCOMPARE(*favorites->value().value(), *before.value());
    }

    // Each toggle rolls back to what it started from, even over a later toggle's change.
    void overlappingTogglesRollBackToTheirOwnStart()
    {
        Fixture f({"a"});
        auto favorites = f.loaded();
        // "b" fails after 150 ms, every other toggle succeeds at once. Trace: start [a]; toggle b
        // gives [a,b]; toggle c gives [a,b,c] and succeeds; b then fails and restores its own
        // start [a], dropping c as well.
        f.h.server.on("POST", kToggle, [](const RecordedRequest &request) {
            if (request.jsonBody()[QStringLiteral("trackId")] == QStringLiteral("b"))
                return FakeResponse::status(500).withDelay(150);
            return FakeResponse::envelope(QJsonValue(true));
        });
        auto slowFailing = favorites->toggle(track(QStringLiteral("b")));
        await(favorites->toggle(track(QStringLiteral("c"))));
        QCOMPARE(ids(*favorites), (QStringList{"a", "b", "c"}));
        QVERIFY(failureOf(std::move(slowFailing)));
        QCOMPARE(ids(*favorites), QStringList{"a"});
    }

    void waitsForAListStillLoading()
    {
        Fixture f({"a", "b"});
        // The list answers only after 150 ms, so the toggle below is made while loading.
        f.h.server.on("GET", kFavorites, FakeResponse::envelope(trackList({"a", "b"})).withDelay(150));
        Favorites favorites(f.library);
        QVERIFY(favorites.loading());
        auto pending = favorites.toggle(track(QStringLiteral("a")));
        QVERIFY(favorites.loading());
        // While the list loads, the toggle neither publishes a change nor sends its POST.
        QCOMPARE(f.h.server.count("POST", kToggle), 0);
        await(std::move(pending));
        // Decided from the loaded list, which held the track: removed, not added.
        QCOMPARE(ids(favorites), QStringList{"b"});
        QCOMPARE(f.h.server.count("POST", kToggle), 1);
        // One GET: the toggle waited on the load already running instead of starting another.
        QCOMPARE(f.h.server.count("GET", kFavorites), 1);
    }

    void aFailedLoadFailsTheToggleWithoutSending()
    {
        Fixture f({});
        f.h.server.on("GET", kFavorites, FakeResponse::status(500).withDelay(50));
        Favorites favorites(f.library);
        // The toggle fails with the load's own HttpFailure and never sends a POST.
        const auto failure = failureOf(favorites.toggle(track(QStringLiteral("a"))));
        QCOMPARE(statusOf(failure), 500);
        QVERIFY(favorites.hasError());
        QVERIFY(!favorites.hasValue());
        QCOMPARE(f.h.server.count("POST", kToggle), 0);

        // From the error state the list is loaded again; failing again keeps the error state.
        const auto again = failureOf(favorites.toggle(track(QStringLiteral("a"))));
        QCOMPARE(statusOf(again), 500);
        QVERIFY(favorites.hasError());
        QCOMPARE(f.h.server.count("GET", kFavorites), 2);
        QCOMPARE(f.h.server.count("POST", kToggle), 0);
    }

    void anErrorStateIsReloadedBeforeDeciding()
    {
        Fixture f({});
        // The first GET fails and the second returns ["a"].
        f.h.server.onSequence("GET", kFavorites, {FakeResponse::status(500), FakeResponse::envelope(trackList({"a"}))});
        Favorites favorites(f.library);
        QTRY_VERIFY(favorites.hasError());
        await(favorites.toggle(track(QStringLiteral("a"))));
        // The toggle reloaded, found "a" in the list and removed it, leaving an empty list.
        QCOMPARE(ids(favorites), QStringList{});
        QCOMPARE(f.h.server.count("GET", kFavorites), 2);
        QCOMPARE(f.h.server.count("POST", kToggle), 1);
    }

    void disposalWhileWaitingFailsTheToggle()
    {
        Fixture f({"a"});
        f.h.server.on("GET", kFavorites, FakeResponse::envelope(trackList({"a"})).withDelay(100));
        auto favorites = std::make_unique<Favorites>(f.library);
        auto pending = favorites->toggle(track(QStringLiteral("a")));
        favorites.reset();
        // Destroying Favorites while its toggle waits on the load makes that toggle throw instead
        // of sending.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(std::move(pending)));
        QCOMPARE(f.h.server.count("POST", kToggle), 0);

        // The abandoned load still runs; let it end before the server goes away.
        const std::weak_ptr<HttpClient> client = f.h.client();
        f.h.clients->invalidate();
        QTRY_VERIFY(client.expired());
    }
};

CALYRA_TEST_GUILESS_MAIN(FavoritesTest)
#include "tst_favorites.moc"
