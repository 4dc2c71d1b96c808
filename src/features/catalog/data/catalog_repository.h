#pragma once

#include "core/models/album.h"
#include "core/models/track.h"
#include "core/models/track_lyrics.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace calyra {

class HttpClientProvider;

// Catalogue reads with the transient retry, and the last loaded track list as a fallback for
// the track list and single tracks. Every call goes to the HTTP client of that moment.
class CatalogRepository
{
public:
    explicit CatalogRepository(HttpClientProvider &clients);

    // On failure: the last loaded list when it is not empty, else the failure.
    [[nodiscard]] QCoro::Task<QList<Track>> getTracks();
    // On failure: the track with that id from the last loaded list (as it was then), else the failure.
    [[nodiscard]] QCoro::Task<Track> getTrack(const QString &id);
    [[nodiscard]] QCoro::Task<QList<Album>> getAlbums();
    [[nodiscard]] QCoro::Task<Album> getAlbum(const QString &id);
    [[nodiscard]] QCoro::Task<TrackLyrics> getLyrics(const QString &id);

    using LastTracks = std::optional<QList<Track>>;

private:
    HttpClientProvider *m_clients;
    // Shared with the calls under way, which may finish after the repository is gone.
    std::shared_ptr<LastTracks> m_lastTracks;
};

} // namespace calyra
