/*
 * Declares the playlist operations. Each returns a task that reaches the HttpClientProvider given
 * at construction, through a pointer. The provider is not owned, so it must outlive the repository
 * and every task it returns.
 */
#pragma once

#include "core/models/playlist.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>
#include <QStringList>

namespace calyra {

// Only a pointer to the provider is kept, so a declaration is enough here.
class HttpClientProvider;

// The user's playlists; every operation, the changing ones included, under the transient retry.
class PlaylistsRepository
{
public:
    explicit PlaylistsRepository(HttpClientProvider &clients);

    [[nodiscard]] QCoro::Task<QList<Playlist>> getPlaylists();
    [[nodiscard]] QCoro::Task<Playlist> getPlaylist(const QString &id);
    [[nodiscard]] QCoro::Task<Playlist> createPlaylist(const QString &name);
    [[nodiscard]] QCoro::Task<Playlist> renamePlaylist(const QString &id, const QString &name);
    [[nodiscard]] QCoro::Task<> deletePlaylist(const QString &id);
    [[nodiscard]] QCoro::Task<> addTracks(const QString &id, const QStringList &trackIds);
    [[nodiscard]] QCoro::Task<> removeTrack(const QString &id, const QString &trackId);

private:
    HttpClientProvider *m_clients;
};

} // namespace calyra
