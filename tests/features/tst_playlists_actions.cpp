/*
 * Tests PlaylistsActions, the controller DataProviders hands out for changing playlists, against
 * the fake server. Fixture answers the list and detail GETs, creates the list source and the p1
 * and p2 detail sources, and waits until all three hold a value. Its destructor waits for any
 * reloads to settle. The action table lets the data-driven cases run each action by name. Cases
 * then check which sources emitted stateChanged and how many GETs the server saw: on success, on
 * failure, after the controller is dropped, and when a gateway failure is retried.
 */
#include "core/api/http_failure.h"
#include "core/utils/clock.h"
#include "features/data_providers.h"
#include "features/library/playlists_actions.h"
#include "support/api_harness.h"
#include "support/await.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <map>

using namespace calyra;
using namespace calyra::test;

namespace {

const QString kPlaylists = QStringLiteral("/api/calyra/apps/v2/playlists");

// Name is the upper-cased id, e.g. "p1" gives name "P1".
QJsonObject playlistJson(const QString &id)
{
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), id.toUpper()}};
}

using Action = std::function<QCoro::Task<>(PlaylistsActions &)>;

// Built once, as a function-local static. create is wrapped in a coroutine that awaits and
// discards its result, so every entry has the same Task<> type; the other actions return their
// task directly.
const std::map<QString, Action> &actions()
{
    static const std::map<QString, Action> table{
        {"create", [](PlaylistsActions &a) -> QCoro::Task<> { co_await a.create(QStringLiteral("Mix")); }},
        {"rename", [](PlaylistsActions &a) { return a.rename(QStringLiteral("p1"), QStringLiteral("New")); }},
        {"delete", [](PlaylistsActions &a) { return a.deletePlaylist(QStringLiteral("p1")); }},
        {"addTracks", [](PlaylistsActions &a) { return a.addTracks(QStringLiteral("p1"), {QStringLiteral("t1")}); }},
        {"removeTrack", [](PlaylistsActions &a) { return a.removeTrack(QStringLiteral("p1"), QStringLiteral("t9")); }},
    };
    return table;
}

// Two playlists, both details and the list held and loaded, as the library screens would.
struct Fixture
{
    Fixture()
    {
        h.server.on("GET", kPlaylists, FakeResponse::envelope(QJsonArray{playlistJson("p1"), playlistJson("p2")}));
        // Any GET under the playlists path answers with the playlist named by the last path
        // segment, e.g. …/playlists/p2 gives p2.
        h.server.onPrefix("GET", kPlaylists + QLatin1Char('/'), [](const RecordedRequest &request) {
            return FakeResponse::envelope(playlistJson(request.path.section(QLatin1Char('/'), -1)));
        });
        list = providers.playlistsProvider();
        p1 = providers.playlistDetailProvider(QStringLiteral("p1"));
        p2 = providers.playlistDetailProvider(QStringLiteral("p2"));
        // Waits up to QTRY's default timeout. Each case therefore starts with exactly one
        // completed load of the list and of each detail.
        [this] { QTRY_VERIFY(list->hasValue() && p1->hasValue() && p2->hasValue()); }();
    }

    // A reload still under way when the server goes would fail, be retried after a pause, and
    // resume inside a later case with this fixture gone.
    ~Fixture()
    {
        const auto settled = [this] {
            return !list->value().isLoading() && !p1->value().isLoading() && !p2->value().isLoading();
        };
        // Waits up to 5000 ms; if loading has not finished by then, it only warns.
        if (!QTest::qWaitFor(settled, 5000))
            qWarning("playlist sources still loading at the end of the case");
    }

    // Each source was loaded once in the constructor, so a count of 2 means one reload.
    [[nodiscard]] int listLoads() const { return h.server.count("GET", kPlaylists); }
    [[nodiscard]] int detailLoads(const QString &id) const { return h.server.count("GET", kPlaylists + '/' + id); }

    ApiHarness h;
    DataProviders providers{*h.clients};
    std::shared_ptr<DataSource<QList<Playlist>>> list;
    std::shared_ptr<DataSource<Playlist>> p1;
    std::shared_ptr<DataSource<Playlist>> p2;
};

} // namespace

class PlaylistsActionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { Clock::reset(); }

    void successReloadsTheAffectedSources_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("detailReloads");
        // create reloads only the list. Every other action also reloads the p1 detail.
        QTest::newRow("create") << "create" << QByteArray("POST") << kPlaylists << false;
        QTest::newRow("rename") << "rename" << QByteArray("PATCH") << kPlaylists + "/p1" << true;
        QTest::newRow("delete") << "delete" << QByteArray("DELETE") << kPlaylists + "/p1" << true;
        QTest::newRow("addTracks") << "addTracks" << QByteArray("POST") << kPlaylists + "/p1/tracks" << true;
        QTest::newRow("removeTrack") << "removeTrack" << QByteArray("DELETE") << kPlaylists + "/p1/tracks/t9" << true;
    }
    void successReloadsTheAffectedSources()
    {
        QFETCH(QString, action);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(bool, detailReloads);

        Fixture f;
        // The 50 ms delay keeps the request open, so the next lines can check that nothing changed
        // before the answer.
        f.h.server.on(method, path, FakeResponse::envelope(playlistJson(QStringLiteral("p1"))).withDelay(50));
        auto controller = f.providers.playlistsActionsProvider();
        QSignalSpy listChanges(f.list.get(), &DataSourceBase::stateChanged);
        QSignalSpy p1Changes(f.p1.get(), &DataSourceBase::stateChanged);
        QSignalSpy p2Changes(f.p2.get(), &DataSourceBase::stateChanged);
        // Called without awaiting, so the request is still pending.
        auto pending = actions().at(action)(*controller);
        // Nothing is marked stale before the server has agreed.
        QCOMPARE(listChanges.count(), 0);
        await(std::move(pending));

        QVERIFY(listChanges.count() > 0);
        QCOMPARE(p1Changes.count() > 0, detailReloads);
        // p2 is never touched, whichever action runs.
        QCOMPARE(p2Changes.count(), 0);
        QTRY_COMPARE(f.listLoads(), 2);
        QTRY_COMPARE(f.detailLoads(QStringLiteral("p1")), detailReloads ? 2 : 1);
        QCOMPARE(f.detailLoads(QStringLiteral("p2")), 1);
        // The change itself is sent exactly once.
        QCOMPARE(f.h.server.count(method, path), 1);
    }

    void failureInvalidatesNothing_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("create") << "create" << QByteArray("POST") << kPlaylists;
        QTest::newRow("rename") << "rename" << QByteArray("PATCH") << kPlaylists + "/p1";
        QTest::newRow("delete") << "delete" << QByteArray("DELETE") << kPlaylists + "/p1";
        QTest::newRow("addTracks") << "addTracks" << QByteArray("POST") << kPlaylists + "/p1/tracks";
        QTest::newRow("removeTrack") << "removeTrack" << QByteArray("DELETE") << kPlaylists + "/p1/tracks/t9";
    }
    void failureInvalidatesNothing()
    {
        QFETCH(QString, action);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);

        Fixture f;
        // A 403 envelope error must reach the caller as an HttpFailure with status 403, and must
        // reload nothing.
        f.h.server.on(method, path, FakeResponse::envelopeError(QStringLiteral("denied"), 403));
        auto controller = f.providers.playlistsActionsProvider();
        QSignalSpy listChanges(f.list.get(), &DataSourceBase::stateChanged);
        QSignalSpy p1Changes(f.p1.get(), &DataSourceBase::stateChanged);
        try {
            await(actions().at(action)(*controller));
            QFAIL("the action did not fail");
        } catch (const HttpFailure &failure) {
            QCOMPARE(failure.statusCode(), 403);
        }
        QCOMPARE(listChanges.count(), 0);
        QCOMPARE(p1Changes.count(), 0);
        QCOMPARE(f.listLoads(), 1);
        QCOMPARE(f.detailLoads(QStringLiteral("p1")), 1);
    }

    void createReturnsThePlaylistTheServerMade()
    {
        Fixture f;
        f.h.server.on("POST", kPlaylists, FakeResponse::envelope(playlistJson(QStringLiteral("p7"))));
        const Playlist created = await(f.providers.playlistsActionsProvider()->create(QStringLiteral("Mix")));
        QCOMPARE(created.id(), QStringLiteral("p7"));
        // The request body is exactly {"name": "Mix"}.
        QCOMPARE(f.h.server.requests("POST", kPlaylists).last().jsonBody().toObject(),
                 (QJsonObject{{QStringLiteral("name"), "Mix"}}));
    }

    // The screen that asked may be closed before the answer; other screens still see the change.
    void reloadsEvenWhenTheControllerWasDropped()
    {
        Fixture f;
        f.h.server.on("DELETE", kPlaylists + "/p1", FakeResponse::envelope(QJsonValue()).withDelay(50));
        auto controller = f.providers.playlistsActionsProvider();
        // The controller is dropped while the delete is pending. Flushing deferred deletes makes
        // sure it is really gone before the answer arrives, yet the list must still be reloaded.
        auto pending = controller->deletePlaylist(QStringLiteral("p1"));
        controller.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        await(std::move(pending));
        QTRY_COMPARE(f.listLoads(), 2);
    }

    void changesAreRetriedOnGatewayFailures()
    {
        // Clock scale is set to 0.05. The first POST gets 503 and the second succeeds, so two
        // sends are expected before the list reload.
        Clock::setScale(0.05);
        Fixture f;
        f.h.server.onSequence("POST", kPlaylists + "/p1/tracks",
                              {FakeResponse::status(503), FakeResponse::envelope(QJsonValue(true))});
        await(f.providers.playlistsActionsProvider()->addTracks(QStringLiteral("p1"), {QStringLiteral("t1")}));
        QCOMPARE(f.h.server.count("POST", kPlaylists + "/p1/tracks"), 2);
        QTRY_COMPARE(f.listLoads(), 2);
    }
};

CALYRA_TEST_GUILESS_MAIN(PlaylistsActionsTest)
#include "tst_playlists_actions.moc"
