/*
 * Builds an Album from a JSON object by trying several alternative keys for some fields and
 * applying the shared json_rules conversions. Identifier, title and artist accept any non-null
 * kind and become text. Covers, counts and durations must be of the right kind, or the whole album
 * fails with JsonTypeError. totalDurationMs then derives a duration from the stored fields.
 */
#include "core/models/album.h"

#include "core/models/json_field_rules.h"
#include "core/models/json_type_error.h"

namespace calyra {

namespace {

JsonValue readId(const JsonValue &object)
{
    // A non-null "id" wins even when it is not a string, and "album_id" is then never looked at.
    return json_rules::firstNonNull(object, {"id", "album_id"});
}

JsonValue readTitle(const JsonValue &object)
{
    return json_rules::firstNonNull(object, {"title", "name", "album_title"});
}

JsonValue readArtist(const JsonValue &object)
{
    return json_rules::firstNonNull(object, {"artist", "author", "album_artist"});
}

JsonValue readCoverUrl(const JsonValue &object)
{
    return json_rules::firstNonNull(object, {"coverUrl", "cover_url"});
}

} // namespace

Album Album::fromJson(const JsonValue &object)
{
    if (!object.isObject())
        throw JsonTypeError("Album", "an object", object.type());

    Fields fields;
    fields.id = json_rules::convertedToText(readId(object));
    fields.title = json_rules::convertedToText(readTitle(object));
    fields.artist = json_rules::convertedToText(readArtist(object));
    fields.coverFile = json_rules::strictText(track_json::readCoverFile(object), "Album.coverFile");
    fields.coverUrl = json_rules::strictText(readCoverUrl(object), "Album.coverUrl");
    // A missing or null count reads as 0, and a fractional one is truncated.
    fields.trackCount = json_rules::integerPart(object["track_count"], "Album.trackCount");
    fields.durationMs = json_rules::integerPart(object["duration_ms"], "Album.durationMs");
    fields.tracks = track_json::tracksFromJson(object["tracks"]);
    return Album(std::move(fields));
}

qint64 Album::totalDurationMs() const
{
    // A zero or negative server duration counts as absent. For example, durationMs 0 with tracks
    // of 1000 and 2500 gives 3500.
    if (m_fields.durationMs > 0)
        return m_fields.durationMs;
    qint64 total = 0;
    for (const Track &track : m_fields.tracks)
        total += track.durationMs();
    return total;
}

QList<Album> readAlbumList(const JsonValue &list)
{
    return json_rules::readObjectList<Album>(list, "albums", &Album::fromJson);
}

} // namespace calyra
