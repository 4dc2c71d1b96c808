/*
 * Serves the listener's favourites and playlists and lets the client change them. Each handler
 * reads the request, calls DemoLibrary to read or change its state, and answers with demo_json
 * objects. The favourites list goes through a cache that is given the favourites revision.
 * Everything under /playlists/{id} shares one prefix route, and playlistItem dispatches on the
 * path shape and the method.
 */
#include "demo_json.h"
#include "demo_server.h"

#include <QJsonArray>
#include <QJsonObject>

namespace calyra::demo {

namespace {

// Turns a null playlist into 404, so a rename or addTracks result can be passed straight through.
FakeResponse playlistAnswer(DemoServer &server, const DemoPlaylist *playlist)
{
    if (!playlist)
        return apiError(QStringLiteral("not_found"), 404);
    return FakeResponse::envelope(playlistJson(*playlist, server.catalogue(), server.library(), true));
}

QString nameFrom(const RecordedRequest &req)
{
    // The name is trimmed, so one made only of spaces counts as empty, and both create and rename
    // refuse it with 400.
    return req.jsonBody()[QStringLiteral("name")].toString().trimmed();
}

// PATCH, DELETE, GET and POST under /playlists/{id}[/tracks[/{trackId}]].
FakeResponse playlistItem(DemoServer &server, const QString &prefix, const RecordedRequest &req)
{
    const QStringList segments = segmentsAfter(req, prefix);
    DemoLibrary &library = server.library();
    // Existence is checked before the method, so any method on an unknown id answers 404 rather
    // than 405.
    if (segments.isEmpty() || !library.playlist(segments[0]))
        return apiError(QStringLiteral("not_found"), 404);
    const QString &id = segments[0];

    if (segments.size() == 1) {
        if (req.method == "GET")
            return playlistAnswer(server, library.playlist(id));
        if (req.method == "PATCH") {
            const QString name = nameFrom(req);
            if (name.isEmpty())
                return apiError(QStringLiteral("invalid_name"), 400);
            return playlistAnswer(server, library.renamePlaylist(id, name));
        }
        if (req.method == "DELETE") {
            // The result is ignored because the id was just found; the answer is a null envelope
            // either way.
            library.deletePlaylist(id);
            return FakeResponse::envelope(QJsonValue::Null);
        }
    } else if (segments.size() == 2 && segments[1] == QLatin1String("tracks") && req.method == "POST") {
        const QJsonValue ids = req.jsonBody()[QStringLiteral("track_ids")];
        if (!ids.isArray())
            return apiError(QStringLiteral("invalid_track_ids"), 400);
        QStringList trackIds;
        for (const QJsonValue &value : ids.toArray())
            trackIds.append(value.isString() ? value.toString() : QString::number(value.toInteger()));
        return playlistAnswer(server, library.addTracks(id, trackIds));
    } else if (segments.size() == 3 && segments[1] == QLatin1String("tracks") && req.method == "DELETE") {
        // The answer is null whether or not the track was in the playlist.
        library.removeTrack(id, segments[2]);
        return FakeResponse::envelope(QJsonValue::Null);
    }
    // Any other method or path shape on a known id ends here, for example a PUT or a GET on
    // /tracks.
    return apiError(QStringLiteral("method_not_allowed"), 405);
}

} // namespace

void installLibraryRoutes(DemoServer &server)
{
    using Access = DemoServer::Access;

    server.route("GET", apiV2 + QStringLiteral("/library/favorites"), Access::SignedIn,
                 [&server, cache = std::make_shared<CachedAnswer>()](const RecordedRequest &) {
                     // The list follows favourites(), newest first, and skips ids that the
                     // catalogue does not resolve.
                     return cache->get(server.library().favouritesRevision(), [&server] {
                         QJsonArray tracks;
                         for (const QString &id : server.library().favourites()) {
                             if (const DemoTrack *track = server.catalogue().track(id))
                                 tracks.append(trackJson(*track, server.library()));
                         }
                         return FakeResponse::envelope(tracks);
                     });
                 });

    server.route("POST", apiV2 + QStringLiteral("/library/favorites/toggle"), Access::SignedIn,
                 [&server](const RecordedRequest &req) {
                     const QJsonValue id = req.jsonBody()[QStringLiteral("trackId")];
                     // trackId may be a string or a number. An unknown track answers 404 before
                     // toggling, so this route never adds an unresolvable id to the favourites.
                     const QString trackId = id.isString() ? id.toString() : QString::number(id.toInteger());
                     if (!server.catalogue().track(trackId))
                         return apiError(QStringLiteral("not_found"), 404);
                     const bool favourite = server.library().toggleFavourite(trackId);
                     return FakeResponse::envelope(QJsonObject{{"trackId", trackId}, {"isFavorite", favourite}});
                 });

    const QString playlists = apiV2 + QStringLiteral("/playlists");
    server.route("GET", playlists, Access::SignedIn, [&server](const RecordedRequest &) {
        QJsonArray list;
        for (const DemoPlaylist &playlist : server.library().playlists())
            list.append(playlistJson(playlist, server.catalogue(), server.library(), false));
        return FakeResponse::envelope(list);
    });
    server.route("POST", playlists, Access::SignedIn, [&server](const RecordedRequest &req) {
        const QString name = nameFrom(req);
        if (name.isEmpty())
            return apiError(QStringLiteral("invalid_name"), 400);
        // createPlaylist returns a reference, so the pointer passed here is never null and the 404
        // branch of playlistAnswer is not reached.
        return playlistAnswer(server, &server.library().createPlaylist(name));
    });
    // The route is registered with "*" as the method, and playlistItem checks req.method itself.
    server.routePrefix("*", playlists + QLatin1Char('/'), Access::SignedIn,
                       [&server, prefix = playlists + QLatin1Char('/')](const RecordedRequest &req) {
                           return playlistItem(server, prefix, req);
                       });
}

} // namespace calyra::demo
