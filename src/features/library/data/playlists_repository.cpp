/*
 * Playlist calls, each wrapped in transientRetry with a lambda that builds a fresh PlaylistClient
 * on every attempt, so a retry after a client rebuild uses the new client. Request bodies are
 * built once, before the first attempt, and captured by value, so every attempt sends the same
 * JSON.
 */
#include "features/library/data/playlists_repository.h"

#include "core/api/clients/playlist_client.h"
#include "core/api/http_client_provider.h"
#include "core/api/transient_retry.h"

#include <QJsonArray>

namespace calyra {

namespace {

PlaylistClient playlistClient(HttpClientProvider *clients)
{
    return PlaylistClient(clients->client());
}

// The body for create and rename: nameBody("Road") gives {"name": "Road"}.
QJsonObject nameBody(const QString &name)
{
    return QJsonObject{{QStringLiteral("name"), name}};
}

} // namespace

PlaylistsRepository::PlaylistsRepository(HttpClientProvider &clients)
    : m_clients(&clients)
{
}

QCoro::Task<QList<Playlist>> PlaylistsRepository::getPlaylists()
{
    return transientRetry<QList<Playlist>>([clients = m_clients] { return playlistClient(clients).getPlaylists(); });
}

QCoro::Task<Playlist> PlaylistsRepository::getPlaylist(const QString &id)
{
    return transientRetry<Playlist>([clients = m_clients, id] { return playlistClient(clients).getPlaylist(id); });
}

QCoro::Task<Playlist> PlaylistsRepository::createPlaylist(const QString &name)
{
    return transientRetry<Playlist>(
        [clients = m_clients, body = nameBody(name)] { return playlistClient(clients).createPlaylist(body); });
}

QCoro::Task<Playlist> PlaylistsRepository::renamePlaylist(const QString &id, const QString &name)
{
    return transientRetry<Playlist>(
        [clients = m_clients, id, body = nameBody(name)] { return playlistClient(clients).renamePlaylist(id, body); });
}

QCoro::Task<> PlaylistsRepository::deletePlaylist(const QString &id)
{
    // transientRetry<void> is used for calls whose answer carries no value.
    return transientRetry<void>([clients = m_clients, id] { return playlistClient(clients).deletePlaylist(id); });
}

QCoro::Task<> PlaylistsRepository::addTracks(const QString &id, const QStringList &trackIds)
{
    // Track ids go as a JSON string array under "track_ids"; an empty list sends an empty array.
    const QJsonObject body{{QStringLiteral("track_ids"), QJsonArray::fromStringList(trackIds)}};
    return transientRetry<void>(
        [clients = m_clients, id, body] { return playlistClient(clients).addTracks(id, body); });
}

QCoro::Task<> PlaylistsRepository::removeTrack(const QString &id, const QString &trackId)
{
    return transientRetry<void>(
        [clients = m_clients, id, trackId] { return playlistClient(clients).removeTrack(id, trackId); });
}

} // namespace calyra
