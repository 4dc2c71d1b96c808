/*
 * Builds the string keys that shared sources are registered under. A parameterised key is a fixed
 * prefix plus the raw parameter: albumDetail("7") gives "album:7". Searches that differ only in
 * spacing therefore get separate keys.
 */
#pragma once

#include <QString>

// Keys of the shared data sources. Family members are told apart by their parameter's text.
namespace calyra::data_keys {

[[nodiscard]] inline QString tracks()
{
    return QStringLiteral("tracks");
}
[[nodiscard]] inline QString albums()
{
    return QStringLiteral("albums");
}
[[nodiscard]] inline QString albumDetail(const QString &id)
{
    return QStringLiteral("album:") + id;
}
[[nodiscard]] inline QString trackDetail(const QString &id)
{
    return QStringLiteral("track:") + id;
}
[[nodiscard]] inline QString trackLyrics(const QString &id)
{
    return QStringLiteral("lyrics:") + id;
}
[[nodiscard]] inline QString searchTracks(const QString &query)
{
    return QStringLiteral("search:") + query;
}
[[nodiscard]] inline QString playlists()
{
    return QStringLiteral("playlists");
}
[[nodiscard]] inline QString playlistDetail(const QString &id)
{
    return QStringLiteral("playlist:") + id;
}
[[nodiscard]] inline QString favorites()
{
    return QStringLiteral("favorites");
}

} // namespace calyra::data_keys
