/*
 * Checks the REST clients against a fake server from ApiHarness. answerAll wraps every reply in an
 * {"ok":true,"data":...} envelope, and the operations table turns each client call into a short
 * string, so one data-driven test can check both the request that went out and what was decoded.
 * The request rows check the method, the percent-encoded path under kPrefix, the "q" query and the
 * JSON body. Further tests cover replies that must fail as JsonTypeError, empty or absent results,
 * HTTP failures passing through as HttpFailure, and a 2500-entry list. Each test builds its own
 * harness, so the server's request log holds only that test's requests.
 */
#include "core/api/clients/catalog_client.h"
#include "core/api/clients/library_client.h"
#include "core/api/clients/playback_client.h"
#include "core/api/clients/playlist_client.h"
#include "core/api/http_failure.h"
#include "core/models/json_type_error.h"
#include "support/api_harness.h"
#include "support/await.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <functional>
#include <map>

using namespace calyra;
using namespace calyra::test;

namespace {

// Every expected rawPath in the request rows is relative to this prefix; the test prepends it
// before comparing.
const QString kPrefix = QStringLiteral("/api/calyra/apps/v2");

// Bundles one client of each kind, each built from h.client(), so an Operation can reach any of
// them by field.
struct Clients
{
    explicit Clients(ApiHarness &h)
        : catalog(h.client())
        , library(h.client())
        , playlists(h.client())
        , playback(h.client())
    {
    }
    CatalogClient catalog;
    LibraryClient library;
    PlaylistClient playlists;
    PlaybackClient playback;
};

// Parses a JSON literal into an object; text that does not parse gives an empty object, since
// QJsonDocument::fromJson then returns a null document.
QJsonObject object(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// Joins track ids with commas in list order, e.g. tracks t1 and t2 give "t1,t2"; an empty list
// gives "".
QString ids(const QList<Track> &tracks)
{
    QStringList list;
    for (const Track &t : tracks)
        list << t.id();
    return list.join(QLatin1Char(','));
}

// Each operation runs to its end and sums up what it decoded.
using Operation = std::function<QString(Clients &)>;

// Built once on first call. Its keys are the values of the "operation" column, and at() throws
// std::out_of_range for a key not listed here. Operations with no result return an empty QString,
// which compares equal to the "" in their rows.
const std::map<QString, Operation> &operations()
{
    static const std::map<QString, Operation> table{
        {"getTracks", [](Clients &c) { return ids(await(c.catalog.getTracks())); }},
        {"getTrack abc", [](Clients &c) { return await(c.catalog.getTrack(QStringLiteral("abc"))).title(); }},
        {"getTrack a/b c", [](Clients &c) { return await(c.catalog.getTrack(QStringLiteral("a/b c"))).title(); }},
        {"getLyrics abc", [](Clients &c) { return *await(c.catalog.getLyrics(QStringLiteral("abc"))).lyrics(); }},
        {"getAlbums",
         [](Clients &c) {
             const auto albums = await(c.catalog.getAlbums());
             // Sums up both the first id and the count; for [{"id":17},{"id":"b"}] this gives
             // "17/2", so a numeric id must come back as its decimal text.
             return albums.first().id() + QLatin1Char('/') + QString::number(albums.size());
         }},
        {"getAlbum 7",
         [](Clients &c) { return QString::number(await(c.catalog.getAlbum(QStringLiteral("7"))).tracks().size()); }},
        {"search", [](Clients &c) { return ids(await(c.catalog.search(QStringLiteral("  daft punk ")))); }},
        {"getFavorites", [](Clients &c) { return ids(await(c.library.getFavorites())); }},
        {"toggleFavorite",
         [](Clients &c) {
             // The reply is discarded; only finishing without an exception counts.
             await(c.library.toggleFavorite(object(R"({"trackId":"t1"})")));
             return QString();
         }},
        {"getPlaylists", [](Clients &c) { return await(c.playlists.getPlaylists()).last().name(); }},
        {"getPlaylist p1",
         [](Clients &c) { return ids(await(c.playlists.getPlaylist(QStringLiteral("p1"))).tracks()); }},
        {"createPlaylist",
         [](Clients &c) { return await(c.playlists.createPlaylist(object(R"({"name":"Mix"})"))).id(); }},
        {"renamePlaylist",
         [](Clients &c) {
             // The "extra" entry shows that the whole object goes out as the body, not just
             // "name".
             return await(c.playlists.renamePlaylist(QStringLiteral("p1"), object(R"({"name":"New","extra":[1]})")))
                 .name();
         }},
        {"deletePlaylist",
         [](Clients &c) {
             await(c.playlists.deletePlaylist(QStringLiteral("p1")));
             return QString();
         }},
        {"addTracks",
         [](Clients &c) {
             await(c.playlists.addTracks(QStringLiteral("p1"), object(R"({"track_ids":["t1","t2"]})")));
             return QString();
         }},
        {"removeTrack p1/t9",
         [](Clients &c) {
             await(c.playlists.removeTrack(QStringLiteral("p1"), QStringLiteral("t9")));
             return QString();
         }},
        {"removeTrack slashes",
         [](Clients &c) {
             await(c.playlists.removeTrack(QStringLiteral("p/1"), QStringLiteral("t?9")));
             return QString();
         }},
        {"getResumeActive",
         [](Clients &c) {
             const auto info = await(c.playback.getResumeActive());
             // A missing result reads "none"; otherwise id and position are joined, e.g.
             // "t3@1500".
             return info ? info->track().id() + QLatin1Char('@') + QString::number(info->positionMs())
                         : QStringLiteral("none");
         }},
    };
    return table;
}

// Answers every request with `data` inside a success envelope.
void answerAll(ApiHarness &h, const QByteArray &data)
{
    // Installed as the fallback, so any method and path gets the same reply; data is captured by
    // value so the handler keeps its own copy.
    h.server.setFallback([data](const RecordedRequest &) {
        // A null QByteArray yields an envelope with no "data" key at all; any other value, even
        // "null", is spliced in verbatim as the data.
        return FakeResponse::rawJson(data.isNull() ? QByteArray(R"({"ok":true})")
                                                   : QByteArray(R"({"ok":true,"data":)") + data + '}');
    });
}

// Runs run() and hands back whatever it threw, or nullptr when it returned, so the caller can
// first assert that something was thrown and then check its type.
template<typename T>
std::exception_ptr failureOf(const std::function<T()> &run)
{
    try {
        run();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

} // namespace

class RestClientsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One row per operation: the literal request expected on the wire, the canned data answer, and
    // the summary the operation must return.
    void sendsEachOperationAsDescribed_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("rawPath"); // after the prefix, as on the wire
        QTest::addColumn<QString>("query");   // decoded "q", or null for no query at all
        QTest::addColumn<QByteArray>("body"); // compact JSON, empty for none
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("decoded");

        const QByteArray track = R"({"id":"abc","title":"Song"})";
        // The second element has "track_id" instead of "id", yet the rows expect "t1,t2", so the
        // track decoder accepts either key.
        const QByteArray tracks = R"([{"id":"t1"},{"track_id":"t2"}])";
        QTest::newRow("getTracks") << "getTracks" << QByteArray("GET") << "/catalog/tracks" << QString() << QByteArray()
                                   << tracks << "t1,t2";
        QTest::newRow("getTrack") << "getTrack abc" << QByteArray("GET") << "/catalog/tracks/abc" << QString()
                                  << QByteArray() << track << "Song";
        // "a/b c" must stay a single path segment: the slash becomes %2F and the space %20, giving
        // /catalog/tracks/a%2Fb%20c.
        QTest::newRow("id with slash and space is one segment")
            << "getTrack a/b c" << QByteArray("GET") << "/catalog/tracks/a%2Fb%20c" << QString() << QByteArray()
            << track << "Song";
        QTest::newRow("getLyrics") << "getLyrics abc" << QByteArray("GET") << "/catalog/tracks/abc/lyrics" << QString()
                                   << QByteArray() << QByteArray(R"({"lyrics":"la la","synced":false})") << "la la";
        QTest::newRow("getAlbums") << "getAlbums" << QByteArray("GET") << "/catalog/albums" << QString() << QByteArray()
                                   << QByteArray(R"([{"id":17},{"id":"b"}])") << "17/2";
        // Of the three "tracks" entries only the object counts: 3 and null are dropped, so the
        // count is "1" rather than a failure.
        QTest::newRow("getAlbum") << "getAlbum 7" << QByteArray("GET") << "/catalog/albums/7" << QString()
                                  << QByteArray() << QByteArray(R"({"id":7,"tracks":[{"id":"x"},3,null]})") << "1";
        // The query value keeps its leading and trailing spaces after decoding, so the client
        // sends the term untrimmed.
        QTest::newRow("search keeps spaces") << "search" << QByteArray("GET") << "/catalog/search"
                                             << "  daft punk " << QByteArray() << tracks << "t1,t2";
        QTest::newRow("getFavorites") << "getFavorites" << QByteArray("GET") << "/library/favorites" << QString()
                                      << QByteArray() << tracks << "t1,t2";
        QTest::newRow("toggleFavorite") << "toggleFavorite" << QByteArray("POST") << "/library/favorites/toggle"
                                        << QString() << QByteArray(R"({"trackId":"t1"})") << QByteArray(R"({"x":1})")
                                        << "";
        QTest::newRow("getPlaylists") << "getPlaylists" << QByteArray("GET") << "/playlists" << QString()
                                      << QByteArray()
                                      << QByteArray(R"([{"id":"p1","name":"A"},{"id":"p2","name":"B"}])") << "B";
        QTest::newRow("getPlaylist") << "getPlaylist p1" << QByteArray("GET") << "/playlists/p1" << QString()
                                     << QByteArray() << QByteArray(R"({"id":"p1","tracks":[{"id":"t5"}]})") << "t5";
        QTest::newRow("createPlaylist") << "createPlaylist" << QByteArray("POST") << "/playlists" << QString()
                                        << QByteArray(R"({"name":"Mix"})") << QByteArray(R"({"id":"p9","name":"Mix"})")
                                        << "p9";
        // The expected keys are listed in a different order than the sent object; bodies are
        // compared as parsed objects, so only content matters.
        QTest::newRow("renamePlaylist copies every entry")
            << "renamePlaylist" << QByteArray("PATCH") << "/playlists/p1" << QString()
            << QByteArray(R"({"extra":[1],"name":"New"})") << QByteArray(R"({"id":"p1","name":"New"})") << "New";
        // The delete is answered with [1,2], which the operation ignores; the same goes for the
        // null and true answers below.
        QTest::newRow("deletePlaylist") << "deletePlaylist" << QByteArray("DELETE") << "/playlists/p1" << QString()
                                        << QByteArray() << QByteArray("[1,2]") << "";
        QTest::newRow("addTracks") << "addTracks" << QByteArray("POST") << "/playlists/p1/tracks" << QString()
                                   << QByteArray(R"({"track_ids":["t1","t2"]})") << QByteArray("null") << "";
        QTest::newRow("removeTrack") << "removeTrack p1/t9" << QByteArray("DELETE") << "/playlists/p1/tracks/t9"
                                     << QString() << QByteArray() << QByteArray("true") << "";
        QTest::newRow("removeTrack encodes both ids")
            << "removeTrack slashes" << QByteArray("DELETE") << "/playlists/p%2F1/tracks/t%3F9" << QString()
            << QByteArray() << QByteArray("true") << "";
        // position_ms 1500.9 comes back as 1500: the fraction is dropped, not rounded.
        QTest::newRow("getResumeActive") << "getResumeActive" << QByteArray("GET") << "/playback/resume-active"
                                         << QString() << QByteArray()
                                         << QByteArray(R"({"track":{"id":"t3"},"position_ms":1500.9})") << "t3@1500";
    }
    void sendsEachOperationAsDescribed()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, method);
        QFETCH(QString, rawPath);
        QFETCH(QString, query);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, answer);
        QFETCH(QString, decoded);

        // A fresh harness per row keeps the request log to this one operation.
        ApiHarness h;
        answerAll(h, answer);
        Clients clients(h);
        QCOMPARE(operations().at(operation)(clients), decoded);

        const auto log = h.server.requests();
        // Exactly one request must go out for the operation.
        QCOMPARE(log.size(), 1);
        const RecordedRequest &request = log.first();
        QCOMPARE(request.method, method);
        // rawPath is compared as sent, so this checks the percent-encoding, not just the decoded
        // path.
        QCOMPARE(request.rawPath, kPrefix + rawPath);
        // A null expected query means the URL carried no query at all, not even an empty "q".
        if (query.isNull()) {
            QVERIFY(request.query.isEmpty());
        } else {
            // Only "q" is allowed, and its fully decoded value must match the row, spaces
            // included.
            QCOMPARE(request.query.queryItems(QUrl::FullyDecoded).size(), 1);
            QCOMPARE(request.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), query);
        }
        if (body.isEmpty()) {
            QVERIFY(request.body.isEmpty());
        } else {
            // Parsed objects are compared, so key order and whitespace in the sent body do not
            // matter; any body also requires the JSON content type.
            QCOMPARE(request.jsonBody().toObject(), QJsonDocument::fromJson(body).object());
            QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        }
    }

    // Uses a client taken straight from the harness rather than Clients, to see that its base URL
    // is the fake server's and the decoded path lands under the prefix.
    void goesToTheConfiguredServer()
    {
        ApiHarness h;
        answerAll(h, R"({"id":"abc"})");
        const auto http = h.client();
        QCOMPARE(http->baseUrl(), h.server.baseUrl());
        QCOMPARE(await(CatalogClient(http).getTrack(QStringLiteral("abc"))).id(), QStringLiteral("abc"));
        QCOMPARE(h.server.lastRequest().path, QStringLiteral("/api/calyra/apps/v2/catalog/tracks/abc"));
    }

    void decodingFailuresAreTypeErrors_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("answer"); // null: a success envelope without "data"
        // Each row is an answer that must make the named operation throw JsonTypeError: null, a
        // list where an object is expected, or an object where a list is expected.
        QTest::newRow("favourites object instead of list") << "getFavorites" << QByteArray(R"({"id":"t1"})");
        QTest::newRow("favourites null") << "getFavorites" << QByteArray("null");
        QTest::newRow("favourites element not an object") << "getFavorites" << QByteArray(R"([{"id":"t1"},"t2"])");
        // One bad element among good ones fails the whole list, here a numeric description in the
        // middle entry.
        QTest::newRow("one playlist of three with numeric description")
            << "getPlaylists" << QByteArray(R"([{"id":"a"},{"id":"b","description":5},{"id":"c"}])");
        QTest::newRow("album list with an object cover")
            << "getAlbums" << QByteArray(R"([{"id":1,"cover":{"file":"x"}}])");
        QTest::newRow("track null") << "getTrack abc" << QByteArray("null");
        QTest::newRow("track as a list") << "getTrack abc" << QByteArray("[]");
        QTest::newRow("created playlist null") << "createPlaylist" << QByteArray("null");
        // An explicit "null" data reads as no resume info, but an envelope with no data at all is
        // a type error for this operation.
        QTest::newRow("resume envelope without data") << "getResumeActive" << QByteArray();
        QTest::newRow("resume track not an object") << "getResumeActive" << QByteArray(R"({"track":"t1"})");
    }
    void decodingFailuresAreTypeErrors()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, answer);
        ApiHarness h;
        answerAll(h, answer);
        Clients clients(h);
        // The operation runs through failureOf so the exception is caught outside the QTest macros
        // and then rethrown for the type check.
        const auto failure = failureOf<QString>([&] { return operations().at(operation)(clients); });
        QVERIFY(failure);
        // Only the exception's type is checked here, not its message.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, std::rethrow_exception(failure));
    }

    void emptyAndAbsentResults()
    {
        ApiHarness h;
        Clients clients(h);
        // Each answerAll replaces the fallback, so every call below sees the answer set just
        // before it, on one harness.
        answerAll(h, "[]");
        QVERIFY(await(clients.library.getFavorites()).isEmpty());
        answerAll(h, "null");
        // Explicit null data means no resume info: an empty optional rather than an error.
        QVERIFY(!await(clients.playback.getResumeActive()).has_value());
        // Success is all that counts for the operations without a result.
        answerAll(h, QByteArray());
        await(clients.library.toggleFavorite(object(R"({"trackId":"t1"})")));
        await(clients.playlists.deletePlaylist(QStringLiteral("p1")));
        // A plain string as data is accepted too, since these operations do not decode their
        // answer.
        answerAll(h, R"("anything")");
        await(clients.library.toggleFavorite(object(R"({"trackId":"t1"})")));
        await(clients.playlists.deletePlaylist(QStringLiteral("p1")));
    }

    void requestFailuresPassThroughUnchanged()
    {
        ApiHarness h;
        // Every request gets a 404 error envelope carrying "gone".
        h.server.setFallback(
            [](const RecordedRequest &) { return FakeResponse::envelopeError(QStringLiteral("gone"), 404); });
        Clients clients(h);
        try {
            await(clients.playlists.createPlaylist(object(R"({"name":"Mix"})")));
            QFAIL("no failure");
        } catch (const HttpFailure &failure) {
            QCOMPARE(failure.statusCode(), 404);
            // The failure carries an API error as well as the status.
            QVERIFY(failure.apiError());
        }
        // A single request shows the failure was raised once, without the call being repeated.
        QCOMPARE(h.server.requests().size(), 1);
    }

    // Long lists are read off the UI thread; the result and the failures must be the same.
    void longListsReadTheSame()
    {
        ApiHarness h;
        QJsonArray tracks;
        // Each entry has id i and duration i in seconds; the last, i = 2499, reads back as 2499000
        // ms.
        for (int i = 0; i < 2500; ++i)
            tracks.append(QJsonObject{{QStringLiteral("id"), QString::number(i)}, {QStringLiteral("duration"), i}});
        answerAll(h, QJsonDocument(tracks).toJson(QJsonDocument::Compact));
        Clients clients(h);
        const QList<Track> read = await(clients.catalog.getTracks());
        QCOMPARE(read.size(), 2500);
        QCOMPARE(read.first().id(), QStringLiteral("0"));
        QCOMPARE(read.last().id(), QStringLiteral("2499"));
        QCOMPARE(read.last().durationMs(), 2499000);

        // Appending the bare number 42 after the valid entries must still fail the whole list with
        // JsonTypeError.
        tracks.append(42);
        answerAll(h, QJsonDocument(tracks).toJson(QJsonDocument::Compact));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, await(clients.catalog.getTracks()));
    }
};

CALYRA_TEST_GUILESS_MAIN(RestClientsTest)
#include "tst_rest_clients.moc"
