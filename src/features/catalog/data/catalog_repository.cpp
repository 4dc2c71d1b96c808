/*
 * Catalogue reads, each sent through a fresh CatalogClient taken from the provider and wrapped in
 * transientRetry. The track list and single-track reads share a LastTracks holder with the
 * repository. A successful list load stores a copy of the list. When a read still fails after its
 * retries, that stored list answers instead: the whole list when it is not empty, or the first
 * track with a matching id. Otherwise the original failure is rethrown. The holder travels by
 * shared_ptr into the coroutines, so it outlives the repository.
 */
#include "features/catalog/data/catalog_repository.h"

#include "core/api/clients/catalog_client.h"
#include "core/api/http_client_provider.h"
#include "core/api/transient_retry.h"

#include <exception>

namespace calyra {

namespace {

CatalogClient catalogClient(HttpClientProvider *clients)
{
    return CatalogClient(clients->client());
}

QCoro::Task<QList<Track>> loadTracks(HttpClientProvider *clients, std::shared_ptr<CatalogRepository::LastTracks> last)
{
    // Held outside the try so the fallback can run after the catch and still rethrow this exact
    // failure.
    std::exception_ptr failure;
    try {
        // Named: g++ 12 destroys a lambda written inside a co_await expression twice.
        const auto fetch = [clients] { return catalogClient(clients).getTracks(); };
        // Even an empty result is stored, so a failure after an empty load falls through to the
        // rethrow.
        QList<Track> tracks = co_await transientRetry<QList<Track>>(fetch);
        *last = tracks;
        co_return tracks;
    } catch (...) {
        failure = std::current_exception();
    }
    // A copy: QCoro 0.8 moves from an lvalue given to co_return, which would empty the stored list.
    if (*last && !(*last)->isEmpty())
        co_return QList<Track>(**last);
    std::rethrow_exception(failure);
}

QCoro::Task<Track> loadTrack(HttpClientProvider *clients, std::shared_ptr<CatalogRepository::LastTracks> last,
                             QString id)
{
    std::exception_ptr failure;
    try {
        const auto fetch = [clients, id] { return catalogClient(clients).getTrack(id); };
        co_return co_await transientRetry<Track>(fetch);
    } catch (...) {
        failure = std::current_exception();
    }
    // Unlike the list fallback, this runs on an empty stored list too, where it finds nothing and
    // rethrows.
    if (*last) {
        for (const Track &track : **last) {
            if (track.id() == id)
                co_return track;
        }
    }
    std::rethrow_exception(failure);
}

} // namespace

CatalogRepository::CatalogRepository(HttpClientProvider &clients)
    : m_clients(&clients)
    , m_lastTracks(std::make_shared<LastTracks>())
{
}

QCoro::Task<QList<Track>> CatalogRepository::getTracks()
{
    return loadTracks(m_clients, m_lastTracks);
}

QCoro::Task<Track> CatalogRepository::getTrack(const QString &id)
{
    return loadTrack(m_clients, m_lastTracks, id);
}

QCoro::Task<QList<Album>> CatalogRepository::getAlbums()
{
    return transientRetry<QList<Album>>([clients = m_clients] { return catalogClient(clients).getAlbums(); });
}

QCoro::Task<Album> CatalogRepository::getAlbum(const QString &id)
{
    return transientRetry<Album>([clients = m_clients, id] { return catalogClient(clients).getAlbum(id); });
}

QCoro::Task<TrackLyrics> CatalogRepository::getLyrics(const QString &id)
{
    return transientRetry<TrackLyrics>([clients = m_clients, id] { return catalogClient(clients).getLyrics(id); });
}

} // namespace calyra
