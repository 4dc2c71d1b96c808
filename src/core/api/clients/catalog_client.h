#pragma once

#include "core/models/album.h"
#include "core/models/track.h"
#include "core/models/track_lyrics.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>

#include <memory>

namespace calyra {

class HttpClient;

// Typed access to the catalogue endpoints. Holds only the HTTP client; retries and fallbacks
// belong to the repositories. A call may outlive the client object that started it.
class CatalogClient
{
public:
    explicit CatalogClient(std::shared_ptr<HttpClient> http);

    [[nodiscard]] QCoro::Task<QList<Track>> getTracks() const;
    [[nodiscard]] QCoro::Task<Track> getTrack(const QString &id) const;
    [[nodiscard]] QCoro::Task<TrackLyrics> getLyrics(const QString &id) const;
    [[nodiscard]] QCoro::Task<QList<Album>> getAlbums() const;
    [[nodiscard]] QCoro::Task<Album> getAlbum(const QString &id) const;
    // "q" carries the query exactly as given.
    [[nodiscard]] QCoro::Task<QList<Track>> search(const QString &query) const;

private:
    std::shared_ptr<HttpClient> m_http;
};

} // namespace calyra
