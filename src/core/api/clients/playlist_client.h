#pragma once

#include "core/models/playlist.h"

#include <qcoro/qcorotask.h>

#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

namespace calyra {

class HttpClient;

// Typed access to the user's playlist endpoints. Bodies are sent as given, with no keys added.
class PlaylistClient
{
public:
    explicit PlaylistClient(std::shared_ptr<HttpClient> http);

    [[nodiscard]] QCoro::Task<QList<Playlist>> getPlaylists() const;
    [[nodiscard]] QCoro::Task<Playlist> getPlaylist(const QString &id) const;
    // body: {"name": <name>}; answers the created playlist.
    [[nodiscard]] QCoro::Task<Playlist> createPlaylist(const QJsonObject &body) const;
    // body: {"name": <new name>}; answers the updated playlist.
    [[nodiscard]] QCoro::Task<Playlist> renamePlaylist(const QString &id, const QJsonObject &body) const;
    [[nodiscard]] QCoro::Task<> deletePlaylist(const QString &id) const;
    // body: {"track_ids": [<track identifier>, ...]}.
    [[nodiscard]] QCoro::Task<> addTracks(const QString &id, const QJsonObject &body) const;
    [[nodiscard]] QCoro::Task<> removeTrack(const QString &id, const QString &trackId) const;

private:
    std::shared_ptr<HttpClient> m_http;
};

} // namespace calyra
