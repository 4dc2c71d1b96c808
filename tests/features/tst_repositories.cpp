/*
 * Tests the catalog, library, playlists and playback repositories against the fake server. It
 * covers falling back to the last stored track list when a fetch fails, retrying only gateway
 * failures, request bodies, routing to the current client after the server address changes, and
 * blank search queries. init sets Clock's scale to 0.05 before every case, and cleanup resets it.
 * Repositories builds one of each repository over the same harness clients. failureStatus turns an
 * HttpFailure into its status code, so each case can compare a single value.
 */
#include "core/api/http_failure.h"
#include "core/models/json_type_error.h"
#include "core/utils/clock.h"
#include "features/catalog/data/catalog_repository.h"
#include "features/catalog/data/search_tracks.h"
#include "features/library/data/library_repository.h"
#include "features/library/data/playlists_repository.h"
#include "features/player/data/playback_repository.h"
#include "support/api_harness.h"
#include "support/await.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <functional>
#include <map>

using namespace calyra;
using namespace calyra::test;

namespace {

const QString kTracks = QStringLiteral("/api/calyra/apps/v2/catalog/tracks");
const QString kAlbums = QStringLiteral("/api/calyra/apps/v2/catalog/albums");
const QString kPlaylists = QStringLiteral("/api/calyra/apps/v2/playlists");
const QString kFavorites = QStringLiteral("/api/calyra/apps/v2/library/favorites");
const QString kToggle = QStringLiteral("/api/calyra/apps/v2/library/favorites/toggle");
const QString kResume = QStringLiteral("/api/calyra/apps/v2/playback/resume-active");

QJsonObject trackJson(const QString &id, bool favorite = false)
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("title"), id.toUpper()},
                       {QStringLiteral("is_favorite"), favorite}};
}

struct Repositories
{
    ApiHarness h;
    CatalogRepository catalog{*h.clients};
    LibraryRepository library{*h.clients};
    PlaylistsRepository playlists{*h.clients};
    PlaybackRepository playback{*h.clients};
};

// Returns the status of a thrown HttpFailure, −1 when that failure has no status, and nullopt when
// nothing was thrown. Any other exception propagates.
std::optional<int> failureStatus(const std::function<void()> &run)
{
    try {
        run();
    } catch (const HttpFailure &failure) {
        return failure.statusCode().value_or(-1);
    }
    return std::nullopt;
}

} // namespace

class RepositoriesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { Clock::setScale(0.05); }
    void cleanup() { Clock::reset(); }

    void trackListFallsBackAfterThreeGatewayFailures()
    {
        Repositories r;
        // After the first answer, every later GET gets 503, as the nine counted requests below
        // show.
        r.h.server.onSequence("GET", kTracks,
                              {FakeResponse::envelope(QJsonArray{trackJson("t1"), trackJson("t2")}),
                               FakeResponse::status(503)});
        QCOMPARE(await(r.catalog.getTracks()).size(), 2);
        // Clears the log so the checks below cover only the failing call.
        r.h.server.clearLog();

        const QList<Track> fallback = await(r.catalog.getTracks());
        QCOMPARE(fallback.size(), 2);
        QCOMPARE(fallback.last().id(), QStringLiteral("t2"));
        // Three attempts of three sends each: the HTTP client repeats every GET itself.
        const auto log = r.h.server.requests("GET", kTracks);
        QCOMPARE(log.size(), 9);
        // log[2]→log[3] spans the first pause between attempts and log[5]→log[6] the second. At
        // least 250 then at least 500 shows the pause doubling.
        QVERIFY(log[3].receivedAtMs - log[2].receivedAtMs >= 250);
        QVERIFY(log[6].receivedAtMs - log[5].receivedAtMs >= 500);
    }

    void trackListWithoutStoredListFailsWithTheLastFailure()
    {
        Repositories r;
        r.h.server.on("GET", kTracks, FakeResponse::status(503));
        // With nothing stored, the last 503 is thrown after all 3 × 3 = 9 sends.
        QCOMPARE(failureStatus([&] { await(r.catalog.getTracks()); }), 503);
        QCOMPARE(r.h.server.count("GET", kTracks), 9);
    }

    void anEmptyStoredListIsNoFallback()
    {
        Repositories r;
        // An empty list is not kept as a fallback, so the 500 that follows is thrown. It is sent
        // once, since 500 is not retried.
        r.h.server.onSequence("GET", kTracks, {FakeResponse::envelope(QJsonArray()), FakeResponse::status(500)});
        QVERIFY(await(r.catalog.getTracks()).isEmpty());
        QCOMPARE(failureStatus([&] { await(r.catalog.getTracks()); }), 500);
    }

    void trackListFallbackCoversEveryFailure()
    {
        Repositories r;
        // The second answer is an object where a list is expected. That decoding failure still
        // falls back, and the count of 2 shows it was not retried.
        r.h.server.onSequence("GET", kTracks,
                              {FakeResponse::envelope(QJsonArray{trackJson("t1")}),
                               FakeResponse::envelope(QJsonObject{{QStringLiteral("id"), "not a list"}})});
        await(r.catalog.getTracks());
        QCOMPARE(await(r.catalog.getTracks()).first().id(), QStringLiteral("t1"));
        QCOMPARE(r.h.server.count("GET", kTracks), 2);
        // Handing the stored list out does not use it up.
        QCOMPARE(await(r.catalog.getTracks()).size(), 1);
    }

    void singleTrackFallsBackToTheStoredTrack()
    {
        Repositories r;
        // In the list t1 is a favourite, while the single-track answer says it is not. This tells
        // the fresh answer apart from the stored one.
        r.h.server.on("GET", kTracks, FakeResponse::envelope(QJsonArray{trackJson("t1", true), trackJson("t2")}));
        r.h.server.on("GET", kTracks + QStringLiteral("/t1"), FakeResponse::envelope(trackJson("t1", false)));
        // A fresh answer wins and leaves the stored list alone.
        QVERIFY(!await(r.catalog.getTrack(QStringLiteral("t1"))).isFavorite());
        // Stores the list, with t1 as a favourite, for the fallback below.
        await(r.catalog.getTracks());

        r.h.server.on("GET", kTracks + QStringLiteral("/t1"), FakeResponse::envelopeError(QStringLiteral("gone"), 404));
        r.h.server.on("GET", kTracks + QStringLiteral("/zz"), FakeResponse::envelopeError(QStringLiteral("gone"), 404));
        const Track stored = await(r.catalog.getTrack(QStringLiteral("t1")));
        QCOMPARE(stored.title(), QStringLiteral("T1"));
        QVERIFY(stored.isFavorite()); // as loaded with the list
        // A track missing from the stored list gets no fallback: the 404 is thrown after one send.
        QCOMPARE(failureStatus([&] { await(r.catalog.getTrack(QStringLiteral("zz"))); }), 404);
        QCOMPARE(r.h.server.count("GET", kTracks + QStringLiteral("/zz")), 1);
    }

    void singleTrackWithoutStoredListFails()
    {
        Repositories r;
        r.h.server.on("GET", kTracks + QStringLiteral("/t1"), FakeResponse::status(500));
        QCOMPARE(failureStatus([&] { await(r.catalog.getTrack(QStringLiteral("t1"))); }), 500);
    }

    void retriesOnlyGatewayFailures_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status"); // 0: a time-out, -1: envelope with "ok" false
        QTest::addColumn<int>("sent");
        // The HTTP client itself repeats a GET up to three times; POST, PATCH and DELETE never.
        QTest::newRow("POST 503 retried") << "create" << QByteArray("POST") << kPlaylists << 503 << 3;
        QTest::newRow("POST 502 retried") << "create" << QByteArray("POST") << kPlaylists << 502 << 3;
        QTest::newRow("DELETE 504 retried") << "delete" << QByteArray("DELETE") << kPlaylists + "/p1" << 504 << 3;
        QTest::newRow("PATCH 503 retried") << "rename" << QByteArray("PATCH") << kPlaylists + "/p1" << 503 << 3;
        QTest::newRow("GET 503 retried") << "albums" << QByteArray("GET") << kAlbums << 503 << 9;
        QTest::newRow("GET 500 not retried") << "albums" << QByteArray("GET") << kAlbums << 500 << 1;
        QTest::newRow("POST 500 not retried") << "create" << QByteArray("POST") << kPlaylists << 500 << 1;
        QTest::newRow("POST 404 not retried") << "create" << QByteArray("POST") << kPlaylists << 404 << 1;
        QTest::newRow("ok false not retried") << "create" << QByteArray("POST") << kPlaylists << -1 << 1;
        QTest::newRow("POST time-out not retried") << "create" << QByteArray("POST") << kPlaylists << 0 << 1;
        QTest::newRow("favourites not retried") << "favorites" << QByteArray("GET") << kFavorites << 503 << 3;
        QTest::newRow("toggle not retried") << "toggle" << QByteArray("POST") << kToggle << 503 << 1;
        QTest::newRow("resume not retried") << "resume" << QByteArray("GET") << kResume << 503 << 3;
    }
    void retriesOnlyGatewayFailures()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(int, sent);

        Repositories r;
        // A positive status is a plain HTTP status. Zero is an envelope that never gets answered.
        // Negative is an envelope error.
        FakeResponse answer = status > 0 ? FakeResponse::status(status)
            : status == 0                ? FakeResponse::envelope(QJsonValue()).withFault(FakeResponse::Fault::NoAnswer)
                                         : FakeResponse::envelopeError(QStringLiteral("refused"));
        r.h.server.on(method, path, answer);
        const std::map<QString, std::function<void()>> run{
            {"create", [&] { await(r.playlists.createPlaylist(QStringLiteral("Mix"))); }},
            {"rename", [&] { await(r.playlists.renamePlaylist(QStringLiteral("p1"), QStringLiteral("New"))); }},
            {"delete", [&] { await(r.playlists.deletePlaylist(QStringLiteral("p1"))); }},
            {"albums", [&] { await(r.catalog.getAlbums()); }},
            {"favorites", [&] { await(r.library.getFavorites()); }},
            {"toggle", [&] { await(r.library.toggleFavorite(QStringLiteral("t1"))); }},
            {"resume", [&] { await(r.playback.getResumeActive()); }},
        };
        // Every operation must fail with an HttpFailure. Only the send count is compared, not the
        // status.
        QVERIFY(failureStatus(run.at(operation)).has_value());
        QCOMPARE(r.h.server.count(method, path), sent);
    }

    void typeErrorsAreNotRetried()
    {
        Repositories r;
        r.h.server.on("GET", kPlaylists,
                      FakeResponse::envelope(
                          QJsonArray{QJsonObject{{QStringLiteral("id"), "a"}, {QStringLiteral("description"), 5}}}));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, await(r.playlists.getPlaylists()));
        QCOMPARE(r.h.server.count("GET", kPlaylists), 1);
    }

    void aRetryThatSucceedsDeliversTheResult()
    {
        Repositories r;
        r.h.server.onSequence("POST", kPlaylists,
                              {FakeResponse::status(502),
                               FakeResponse::envelope(
                                   QJsonObject{{QStringLiteral("id"), "p9"}, {QStringLiteral("name"), "Mix"}})});
        // After one 502, the second POST's playlist p9 is what the caller gets.
        QCOMPARE(await(r.playlists.createPlaylist(QStringLiteral("Mix"))).id(), QStringLiteral("p9"));
        QCOMPARE(r.h.server.count("POST", kPlaylists), 2);
    }

    void sendsTheBodies()
    {
        Repositories r;
        // The fallback answers every request, so only what was sent is checked.
        r.h.server.setFallback([](const RecordedRequest &) {
            return FakeResponse::envelope(QJsonObject{{QStringLiteral("id"), "p1"}});
        });
        // The track id, space included, goes into the body unchanged under the key trackId.
        await(r.library.toggleFavorite(QStringLiteral("t 1")));
        QCOMPARE(r.h.server.lastRequest().jsonBody().toObject(), (QJsonObject{{QStringLiteral("trackId"), "t 1"}}));
        await(r.playlists.createPlaylist(QStringLiteral("Mix")));
        QCOMPARE(r.h.server.lastRequest().jsonBody().toObject(), (QJsonObject{{QStringLiteral("name"), "Mix"}}));
        await(r.playlists.renamePlaylist(QStringLiteral("p1"), QStringLiteral("New")));
        QCOMPARE(r.h.server.lastRequest().jsonBody().toObject(), (QJsonObject{{QStringLiteral("name"), "New"}}));
        await(r.playlists.addTracks(QStringLiteral("p1"), {QStringLiteral("t1"), QStringLiteral("t2")}));
        // Track ids are sent as a JSON array under track_ids.
        QCOMPARE(r.h.server.lastRequest().jsonBody().toObject(),
                 (QJsonObject{{QStringLiteral("track_ids"), QJsonArray{"t1", "t2"}}}));
        await(r.playlists.removeTrack(QStringLiteral("p1"), QStringLiteral("t9")));
        QCOMPARE(r.h.server.lastRequest().path, kPlaylists + QStringLiteral("/p1/tracks/t9"));
        QCOMPARE(r.h.server.lastRequest().method, QByteArray("DELETE"));
    }

    void everyCallGoesToTheClientOfTheMoment()
    {
        Repositories r;
        r.h.server.setFallback([](const RecordedRequest &) { return FakeResponse::envelope(QJsonArray()); });
        await(r.catalog.getAlbums());
        QCOMPARE(r.h.server.lastRequest().path, kAlbums);

        // The address gains a sub path and a trailing slash. After invalidate, requests must go
        // under /sub without a doubled slash, for both catalog and playlists.
        await(r.h.repo().setServerUrl(r.h.server.baseUrl() + QStringLiteral("/sub/")));
        r.h.clients->invalidate();
        await(r.catalog.getAlbums());
        QCOMPARE(r.h.server.lastRequest().path, QStringLiteral("/sub") + kAlbums);
        await(r.playlists.getPlaylists());
        QCOMPARE(r.h.server.lastRequest().path, QStringLiteral("/sub") + kPlaylists);
    }

    void searchSkipsBlankQueriesAndKeepsSpaces()
    {
        ApiHarness h;
        h.server.setFallback(
            [](const RecordedRequest &) { return FakeResponse::envelope(QJsonArray{trackJson("s1")}); });
        // searchTracks is called on a CatalogClient directly, not through a repository.
        const CatalogClient client(h.client());
        QVERIFY(await(searchTracks(client, QString())).isEmpty());
        // An empty or whitespace-only query returns an empty list without any request.
        QVERIFY(await(searchTracks(client, QStringLiteral(" \t  "))).isEmpty());
        QCOMPARE(h.server.requests().size(), 0);

        QCOMPARE(await(searchTracks(client, QStringLiteral(" air "))).first().id(), QStringLiteral("s1"));
        QCOMPARE(h.server.requests().size(), 1);
        // The query is sent with its surrounding spaces kept: " air " decodes back unchanged.
        QCOMPARE(h.server.lastRequest().query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded),
                 QStringLiteral(" air "));
    }
};

CALYRA_TEST_GUILESS_MAIN(RepositoriesTest)
#include "tst_repositories.moc"
