/*
 * Reads a Playlist from a JSON object: id and name accept any non-null kind as text, while cover,
 * count and tracks follow the strict rules. A wrong kind anywhere, including in two fields that
 * are not kept, throws JsonTypeError.
 */
#include "core/models/playlist.h"

#include "core/models/json_field_rules.h"
#include "core/models/json_type_error.h"

namespace calyra {

Playlist Playlist::fromJson(const JsonValue &object)
{
    if (!object.isObject())
        throw JsonTypeError("Playlist", "an object", object.type());

    Fields fields;
    fields.id = json_rules::convertedToText(object["id"]);
    fields.name = json_rules::convertedToText(object["name"]);
    fields.coverFile = json_rules::strictText(object["cover_file"], "Playlist.coverFile");
    // "cover" is read only when "cover_file" is missing or null. A wrong kind under either key
    // throws, and both report as Playlist.coverFile.
    if (!fields.coverFile)
        fields.coverFile = json_rules::strictText(object["cover"], "Playlist.coverFile");
    // A missing count reads as 0 even when tracks are present, because the two are never
    // reconciled.
    fields.trackCount = json_rules::integerPart(object["track_count"], "Playlist.trackCount");
    fields.tracks = track_json::tracksFromJson(object["tracks"]);

    // Not kept, but a value of the wrong kind still makes the playlist unreadable.
    (void)json_rules::strictText(object["description"], "Playlist.description");
    (void)json_rules::strictText(object["updated_at"], "Playlist.updated_at");
    return Playlist(std::move(fields));
}

QList<Playlist> readPlaylistList(const JsonValue &list)
{
    return json_rules::readObjectList<Playlist>(list, "playlists", &Playlist::fromJson);
}

} // namespace calyra
