/*
 * Maps the playlist endpoints onto the shared HTTP client. Calls that answer a playlist go through
 * rest::record; deletions and track changes go through rest::nothing, which only waits for
 * success. Bodies are forwarded unchanged as JSON.
 */
#include "core/api/clients/playlist_client.h"

#include "core/api/clients/rest_decoding.h"
#include "core/api/clients/rest_paths.h"
#include "core/api/http_client.h"

namespace calyra {

namespace {

// Builds the single-playlist path and percent-encodes the id so it stays one segment; every
// per-playlist call below starts from this path.
QString playlistPath(const QString &id)
{
    return rest::path("/playlists/") + rest::segment(id);
}

} // namespace

PlaylistClient::PlaylistClient(std::shared_ptr<HttpClient> http)
    : m_http(std::move(http))
{
}

QCoro::Task<QList<Playlist>> PlaylistClient::getPlaylists() const
{
    return rest::list<Playlist>(m_http->get(rest::path("/playlists")), &readPlaylistList);
}

QCoro::Task<Playlist> PlaylistClient::getPlaylist(const QString &id) const
{
    return rest::record<Playlist>(m_http->get(playlistPath(id)), &Playlist::fromJson);
}

QCoro::Task<Playlist> PlaylistClient::createPlaylist(const QJsonObject &body) const
{
    return rest::record<Playlist>(m_http->post(rest::path("/playlists"), QJsonObject(body)), &Playlist::fromJson);
}

QCoro::Task<Playlist> PlaylistClient::renamePlaylist(const QString &id, const QJsonObject &body) const
{
    return rest::record<Playlist>(m_http->patch(playlistPath(id), QJsonObject(body)), &Playlist::fromJson);
}

// del is called without a body, so neither a payload nor a Content-Type header is sent.
QCoro::Task<> PlaylistClient::deletePlaylist(const QString &id) const
{
    return rest::nothing(m_http->del(playlistPath(id)));
}

QCoro::Task<> PlaylistClient::addTracks(const QString &id, const QJsonObject &body) const
{
    return rest::nothing(m_http->post(playlistPath(id) + QLatin1String("/tracks"), QJsonObject(body)));
}

QCoro::Task<> PlaylistClient::removeTrack(const QString &id, const QString &trackId) const
{
    // Both ids are encoded separately, so a track id containing a slash cannot shift the request
    // to another route.
    return rest::nothing(m_http->del(playlistPath(id) + QLatin1String("/tracks/") + rest::segment(trackId)));
}

} // namespace calyra
