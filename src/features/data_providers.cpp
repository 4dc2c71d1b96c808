/*
 * Hands out shared sources from a DataSourceRegistry keyed by data_keys, each built with a fetch
 * lambda that calls a repository. The catalogue repository is held weakly here and strongly by the
 * catalogue lambdas. The library, playlists and playback repositories are owned for this object's
 * whole lifetime. Search keys are remembered so that live searches run again when the HTTP client
 * is rebuilt. The playlists actions object is shared weakly, like the catalogue repository.
 */
#include "features/data_providers.h"

#include "core/api/clients/catalog_client.h"
#include "core/api/http_client_provider.h"
#include "core/reactive/data_source_registry.h"
#include "features/catalog/data/catalog_repository.h"
#include "features/catalog/data/search_tracks.h"
#include "features/data_keys.h"
#include "features/library/data/library_repository.h"
#include "features/library/data/playlists_repository.h"
#include "features/library/favorites.h"
#include "features/library/playlists_actions.h"
#include "features/player/data/playback_repository.h"

namespace calyra {

DataProviders::DataProviders(HttpClientProvider &clients, QObject *parent)
    : QObject(parent)
    , m_clients(clients)
    , m_registry(std::make_shared<DataSourceRegistry>())
    , m_library(std::make_unique<LibraryRepository>(clients))
    , m_playlists(std::make_unique<PlaylistsRepository>(clients))
    , m_playback(std::make_unique<PlaybackRepository>(clients))
{
    // Only the remembered search keys are invalidated through this connection.
    connect(&clients, &HttpClientProvider::invalidated, this, &DataProviders::rerunSearches);
}

DataProviders::~DataProviders() = default;

std::shared_ptr<CatalogRepository> DataProviders::catalogRepositoryProvider()
{
    // A live repository is reused while any holder remains. Otherwise a new one, with no last
    // track list, replaces the expired weak pointer.
    auto repository = m_catalog.lock();
    if (!repository) {
        repository = std::make_shared<CatalogRepository>(m_clients);
        m_catalog = repository;
    }
    return repository;
}

// Each catalogue source holds the repository through its fetch, which keeps the last loaded
// track list alive exactly as long as some catalogue source is.
std::shared_ptr<DataSource<QList<Track>>> DataProviders::tracksProvider()
{
    return m_registry->obtain<QList<Track>>(data_keys::tracks(), [repository = catalogRepositoryProvider()] {
        return repository->getTracks();
    });
}

std::shared_ptr<DataSource<QList<Album>>> DataProviders::albumsProvider()
{
    return m_registry->obtain<QList<Album>>(data_keys::albums(), [repository = catalogRepositoryProvider()] {
        return repository->getAlbums();
    });
}

std::shared_ptr<DataSource<Album>> DataProviders::albumDetailProvider(const QString &albumId)
{
    return m_registry->obtain<Album>(data_keys::albumDetail(albumId),
                                     [repository = catalogRepositoryProvider(), albumId] {
                                         return repository->getAlbum(albumId);
                                     });
}

std::shared_ptr<DataSource<Track>> DataProviders::trackDetailProvider(const QString &trackId)
{
    return m_registry->obtain<Track>(data_keys::trackDetail(trackId),
                                     [repository = catalogRepositoryProvider(), trackId] {
                                         return repository->getTrack(trackId);
                                     });
}

std::shared_ptr<DataSource<TrackLyrics>> DataProviders::trackLyricsProvider(const QString &trackId)
{
    return m_registry->obtain<TrackLyrics>(data_keys::trackLyrics(trackId),
                                           [repository = catalogRepositoryProvider(), trackId] {
                                               return repository->getLyrics(trackId);
                                           });
}

std::shared_ptr<DataSource<QList<Track>>> DataProviders::searchTracksProvider(const QString &query)
{
    const QString key = data_keys::searchTracks(query);
    // Dead keys are dropped first, so the set does not keep every query ever typed. Asking again
    // for the same query just re-inserts the same key.
    m_searchKeys.removeIf([this](const QString &k) { return !m_registry->isAlive(k); });
    m_searchKeys.insert(key);
    // The client is taken at each run, so a run after a rebuild goes to the new one.
    return m_registry->obtain<QList<Track>>(key, [clients = &m_clients, query] {
        return searchTracks(CatalogClient(clients->client()), query);
    });
}

std::shared_ptr<DataSource<QList<Playlist>>> DataProviders::playlistsProvider()
{
    // Playlist fetches capture raw pointers to repositories owned here, unlike catalogue fetches,
    // which keep their repository alive themselves.
    return m_registry->obtain<QList<Playlist>>(data_keys::playlists(),
                                               [repository = m_playlists.get()] { return repository->getPlaylists(); });
}

std::shared_ptr<DataSource<Playlist>> DataProviders::playlistDetailProvider(const QString &playlistId)
{
    return m_registry->obtain<Playlist>(data_keys::playlistDetail(playlistId),
                                        [repository = m_playlists.get(), playlistId] {
                                            return repository->getPlaylist(playlistId);
                                        });
}

std::shared_ptr<Favorites> DataProviders::favoritesProvider()
{
    // Favorites is a DataSource subclass with its own fetch, so the object itself is built here
    // rather than from a fetch lambda.
    return m_registry->obtainWith<Favorites>(data_keys::favorites(), [this] { return new Favorites(*m_library); });
}

std::shared_ptr<PlaylistsActions> DataProviders::playlistsActionsProvider()
{
    auto actions = m_actions.lock();
    if (!actions) {
        // The deleter calls deleteLater, so the QObject is destroyed from the event loop rather
        // than inside whatever code dropped the last holder.
        actions = std::shared_ptr<PlaylistsActions>(new PlaylistsActions(*m_playlists, m_registry),
                                                    [](PlaylistsActions *a) { a->deleteLater(); });
        m_actions = actions;
    }
    return actions;
}

void DataProviders::rerunSearches()
{
    // A copy: a reload's signal may lead a screen to ask for another search meanwhile.
    const QSet<QString> keys = m_searchKeys;
    for (const QString &key : keys) {
        // Keys whose sources have died are forgotten rather than invalidated.
        if (m_registry->isAlive(key))
            m_registry->invalidate(key);
        else
            m_searchKeys.remove(key);
    }
}

} // namespace calyra
