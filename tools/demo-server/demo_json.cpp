/*
 * Builds the JSON objects that the routes send for tracks, albums and playlists. Each builder
 * takes the catalogue to resolve track ids and the library for each track's isFavorite flag, and
 * it skips ids that the catalogue does not resolve. Empty text goes out as null, except a track's
 * cover and stream fields, which are left out when empty.
 */
#include "demo_json.h"

#include "demo_catalogue.h"
#include "demo_library.h"

#include <QJsonArray>

namespace calyra::demo {

namespace {

QJsonValue textOrNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

} // namespace

QJsonObject trackJson(const DemoTrack &track, const DemoLibrary &library)
{
    QJsonObject json{
        {"id", track.id},
        {"title", track.title},
        {"artist", track.artist},
        {"album", textOrNull(track.albumTitle)},
        {"duration_ms", track.durationMs()},
        {"isFavorite", library.isFavourite(track.id)},
    };
    // The cover and stream keys appear only when they are set, whereas an album always sends
    // coverFile, as null when it is empty.
    if (!track.coverFile.isEmpty())
        json.insert("coverFile", track.coverFile);
    if (!track.coverUrl.isEmpty())
        json.insert("coverUrl", track.coverUrl);
    if (!track.streamUrl.isEmpty())
        json.insert("streamUrl", track.streamUrl);
    return json;
}

QJsonObject albumJson(const DemoAlbum &album, const DemoCatalogue &catalogue, const DemoLibrary &library,
                      bool withTracks)
{
    // The duration counts only the tracks the catalogue resolves, while track_count is the raw id
    // count, so an unknown id raises the count but adds no time.
    qint64 duration = 0;
    QJsonArray tracks;
    for (const QString &id : album.trackIds) {
        if (const DemoTrack *track = catalogue.track(id)) {
            duration += track->durationMs();
            if (withTracks)
                tracks.append(trackJson(*track, library));
        }
    }
    QJsonObject json{
        {"id", album.id},
        {"title", album.title},
        {"artist", album.artist},
        {"coverFile", textOrNull(album.coverFile)},
        {"track_count", album.trackIds.size()},
        {"duration_ms", duration},
    };
    if (!album.coverUrl.isEmpty())
        json.insert("coverUrl", album.coverUrl);
    if (withTracks)
        json.insert("tracks", tracks);
    return json;
}

QJsonObject playlistJson(const DemoPlaylist &playlist, const DemoCatalogue &catalogue, const DemoLibrary &library,
                         bool withTracks)
{
    // The tracks list is built even without withTracks, because the cover and track_count come
    // from it; that count includes resolved tracks only. The cover is the first resolved track's
    // cover file, and if that track has none, "playlist.png" stays even when later tracks have
    // one.
    QString cover = QStringLiteral("playlist.png");
    QJsonArray tracks;
    for (const QString &id : playlist.trackIds) {
        const DemoTrack *track = catalogue.track(id);
        if (!track)
            continue;
        if (tracks.isEmpty() && !track->coverFile.isEmpty())
            cover = track->coverFile;
        tracks.append(trackJson(*track, library));
    }
    QJsonObject json{
        {"id", playlist.id},
        {"name", playlist.name},
        {"description", textOrNull(playlist.description)},
        {"cover_file", cover},
        {"owner_id", "demo-user"},
        {"updated_at", playlist.updatedAt.toString(Qt::ISODateWithMs)},
        {"track_count", tracks.size()},
    };
    if (withTracks)
        json.insert("tracks", tracks);
    return json;
}

} // namespace calyra::demo
