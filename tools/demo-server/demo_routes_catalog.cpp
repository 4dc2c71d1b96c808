/*
 * Serves the catalogue to signed-in clients: the full track list, single tracks and their lyrics,
 * the album list, single albums with their tracks, and search. Each answer is built with
 * demo_json, so the favourite flags come from the library; unknown ids and unexpected path shapes
 * answer 404 "not_found".
 */
#include "demo_json.h"
#include "demo_server.h"

#include <QJsonArray>
#include <QJsonObject>

namespace calyra::demo {

void installCatalogRoutes(DemoServer &server)
{
    using Access = DemoServer::Access;
    const QString tracksPath = apiV2 + QStringLiteral("/catalog/tracks");
    const QString albumsPath = apiV2 + QStringLiteral("/catalog/albums");

    // The cache sits in a shared_ptr captured by value, so it persists across requests to this
    // route. It is given the favourites revision, which toggleFavourite bumps on every call and
    // which tracks what moves the isFavorite flags in this list.
    server.route("GET", tracksPath, Access::SignedIn,
                 [&server, cache = std::make_shared<CachedAnswer>()](const RecordedRequest &) {
                     return cache->get(server.library().favouritesRevision(), [&server] {
                         QJsonArray tracks;
                         for (const DemoTrack &track : server.catalogue().tracks())
                             tracks.append(trackJson(track, server.library()));
                         return FakeResponse::envelope(tracks);
                     });
                 });

    // /catalog/tracks/{id} and /catalog/tracks/{id}/lyrics
    server.routePrefix("GET", tracksPath + QLatin1Char('/'), Access::SignedIn,
                       [&server, tracksPath](const RecordedRequest &req) {
                           // The segments after the prefix decide the answer: ["t05"] asks for the
                           // track and ["t05", "lyrics"] for its lyrics. An unknown id, a second
                           // segment other than "lyrics", or more than two segments give 404.
                           const QStringList segments = segmentsAfter(req, tracksPath + QLatin1Char('/'));
                           const DemoTrack *track = segments.isEmpty() ? nullptr
                                                                       : server.catalogue().track(segments[0]);
                           if (!track || segments.size() > 2
                               || (segments.size() == 2 && segments[1] != QLatin1String("lyrics")))
                               return apiError(QStringLiteral("not_found"), 404);
                           if (segments.size() == 1)
                               return FakeResponse::envelope(trackJson(*track, server.library()));
                           // A track whose lyricsKind is None sends null lyrics with synced false;
                           // any other track sends its stored text, and synced is true only for
                           // the Synced kind.
                           return FakeResponse::envelope(QJsonObject{
                               {"lyrics",
                                track->lyricsKind == LyricsKind::None ? QJsonValue(QJsonValue::Null)
                                                                      : QJsonValue(track->lyrics)},
                               {"synced", track->lyricsKind == LyricsKind::Synced},
                           });
                       });

    // The list leaves out each album's tracks, though albumJson still resolves them to compute
    // each duration.
    server.route("GET", albumsPath, Access::SignedIn, [&server](const RecordedRequest &) {
        QJsonArray albums;
        for (const DemoAlbum &album : server.catalogue().albums())
            albums.append(albumJson(album, server.catalogue(), server.library(), false));
        return FakeResponse::envelope(albums);
    });

    server.routePrefix("GET", albumsPath + QLatin1Char('/'), Access::SignedIn,
                       [&server, albumsPath](const RecordedRequest &req) {
                           const QStringList segments = segmentsAfter(req, albumsPath + QLatin1Char('/'));
                           // Only a path with exactly one segment names an album, so a path such
                           // as "/albums/a1/extra" gives 404.
                           const DemoAlbum *album = segments.size() == 1 ? server.catalogue().album(segments[0])
                                                                         : nullptr;
                           if (!album)
                               return apiError(QStringLiteral("not_found"), 404);
                           return FakeResponse::envelope(albumJson(*album, server.catalogue(), server.library(), true));
                       });

    server.route("GET", apiV2 + QStringLiteral("/catalog/search"), Access::SignedIn,
                 [&server](const RecordedRequest &req) {
                     QJsonArray found;
                     // The query goes to the catalogue's search already decoded; a missing q
                     // passes an empty string.
                     const QString query = req.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
                     for (const DemoTrack *track : server.catalogue().search(query))
                         found.append(trackJson(*track, server.library()));
                     return FakeResponse::envelope(found);
                 });
}

} // namespace calyra::demo
