#pragma once

#include "core/models/album.h"
#include "core/models/playlist.h"
#include "core/models/track.h"
#include "core/models/track_lyrics.h"
#include "core/reactive/data_source.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

namespace calyra {

class CatalogRepository;
class DataSourceRegistry;
class Favorites;
class HttpClientProvider;
class LibraryRepository;
class PlaybackRepository;
class PlaylistsActions;
class PlaylistsRepository;

// The catalogue and library data sources that screens hold, shared per key. Each accessor
// returns a holder; a source lives while someone holds it, and the next holder after the last
// one let go gets a fresh source that loads again.
class DataProviders : public QObject
{
    Q_OBJECT

public:
    explicit DataProviders(HttpClientProvider &clients, QObject *parent = nullptr);
    ~DataProviders() override;

    // Alive while a catalogue source (track list, album list, album or track detail, lyrics) or
    // another holder keeps it; a fresh one starts without a last loaded track list.
    [[nodiscard]] std::shared_ptr<CatalogRepository> catalogRepositoryProvider();
    [[nodiscard]] LibraryRepository &libraryRepositoryProvider() { return *m_library; }
    [[nodiscard]] PlaylistsRepository &playlistsRepositoryProvider() { return *m_playlists; }
    [[nodiscard]] PlaybackRepository &playbackRepositoryProvider() { return *m_playback; }

    [[nodiscard]] std::shared_ptr<DataSource<QList<Track>>> tracksProvider();
    [[nodiscard]] std::shared_ptr<DataSource<QList<Album>>> albumsProvider();
    [[nodiscard]] std::shared_ptr<DataSource<Album>> albumDetailProvider(const QString &albumId);
    [[nodiscard]] std::shared_ptr<DataSource<Track>> trackDetailProvider(const QString &trackId);
    [[nodiscard]] std::shared_ptr<DataSource<TrackLyrics>> trackLyricsProvider(const QString &trackId);
    // Runs again whenever the HTTP client is rebuilt.
    [[nodiscard]] std::shared_ptr<DataSource<QList<Track>>> searchTracksProvider(const QString &query);
    [[nodiscard]] std::shared_ptr<DataSource<QList<Playlist>>> playlistsProvider();
    [[nodiscard]] std::shared_ptr<DataSource<Playlist>> playlistDetailProvider(const QString &playlistId);
    [[nodiscard]] std::shared_ptr<Favorites> favoritesProvider();
    [[nodiscard]] std::shared_ptr<PlaylistsActions> playlistsActionsProvider();

    [[nodiscard]] DataSourceRegistry &registry() { return *m_registry; }

private:
    void rerunSearches();

    HttpClientProvider &m_clients;
    // Shared so that a change finishing after this object is gone finds no registry to touch.
    std::shared_ptr<DataSourceRegistry> m_registry;
    std::weak_ptr<CatalogRepository> m_catalog;
    std::unique_ptr<LibraryRepository> m_library;
    std::unique_ptr<PlaylistsRepository> m_playlists;
    std::unique_ptr<PlaybackRepository> m_playback;
    std::weak_ptr<PlaylistsActions> m_actions;
    QSet<QString> m_searchKeys;
};

} // namespace calyra
