/*
 * Forwards the library calls to the shared HTTP client. Favourites come back as a track list; the
 * toggle posts its body and drops whatever data the answer carries.
 */
#include "core/api/clients/library_client.h"

#include "core/api/clients/rest_decoding.h"
#include "core/api/clients/rest_paths.h"
#include "core/api/http_client.h"

namespace calyra {

LibraryClient::LibraryClient(std::shared_ptr<HttpClient> http)
    : m_http(std::move(http))
{
}

QCoro::Task<QList<Track>> LibraryClient::getFavorites() const
{
    return rest::list<Track>(m_http->get(rest::path("/library/favorites")), &readTrackList);
}

QCoro::Task<> LibraryClient::toggleFavorite(const QJsonObject &body) const
{
    // QJsonObject(body) converts to the QJsonValue that post takes; a failure still propagates out
    // of rest::nothing.
    return rest::nothing(m_http->post(rest::path("/library/favorites/toggle"), QJsonObject(body)));
}

} // namespace calyra
