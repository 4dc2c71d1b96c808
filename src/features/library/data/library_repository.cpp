/*
 * Favourite reads and toggles, each sent once through a client taken from the provider at the
 * moment of the call. The toggle sends the body {"trackId": id}.
 */
#include "features/library/data/library_repository.h"

#include "core/api/clients/library_client.h"
#include "core/api/http_client_provider.h"

namespace calyra {

LibraryRepository::LibraryRepository(HttpClientProvider &clients)
    : m_clients(&clients)
{
}

QCoro::Task<QList<Track>> LibraryRepository::getFavorites()
{
    return LibraryClient(m_clients->client()).getFavorites();
}

QCoro::Task<> LibraryRepository::toggleFavorite(const QString &trackId)
{
    return LibraryClient(m_clients->client()).toggleFavorite(QJsonObject{{QStringLiteral("trackId"), trackId}});
}

} // namespace calyra
