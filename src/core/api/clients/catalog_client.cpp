/*
 * Turns each catalogue call into one request on the shared HTTP client and hands the resulting
 * task to a rest:: reader. rest::record reads a single object and rest::list reads an array.
 * Identifiers pass through rest::segment, so an id containing a slash stays one path level. Each
 * request keeps its HttpClient alive through shared_from_this inside fetch.
 */
#include "core/api/clients/catalog_client.h"

#include "core/api/clients/rest_decoding.h"
#include "core/api/clients/rest_paths.h"
#include "core/api/http_client.h"

namespace calyra {

CatalogClient::CatalogClient(std::shared_ptr<HttpClient> http)
    : m_http(std::move(http))
{
}

QCoro::Task<QList<Track>> CatalogClient::getTracks() const
{
    return rest::list<Track>(m_http->get(rest::path("/catalog/tracks")), &readTrackList);
}

QCoro::Task<Track> CatalogClient::getTrack(const QString &id) const
{
    return rest::record<Track>(m_http->get(rest::path("/catalog/tracks/") + rest::segment(id)), &Track::fromJson);
}

QCoro::Task<TrackLyrics> CatalogClient::getLyrics(const QString &id) const
{
    // The lyrics path is the track's path plus "/lyrics"; for example, id "a/b" gives
    // .../catalog/tracks/a%2Fb/lyrics.
    return rest::record<TrackLyrics>(m_http->get(rest::path("/catalog/tracks/") + rest::segment(id)
                                                 + QLatin1String("/lyrics")),
                                     &TrackLyrics::fromJson);
}

QCoro::Task<QList<Album>> CatalogClient::getAlbums() const
{
    return rest::list<Album>(m_http->get(rest::path("/catalog/albums")), &readAlbumList);
}

QCoro::Task<Album> CatalogClient::getAlbum(const QString &id) const
{
    return rest::record<Album>(m_http->get(rest::path("/catalog/albums/") + rest::segment(id)), &Album::fromJson);
}

QCoro::Task<QList<Track>> CatalogClient::search(const QString &query) const
{
    // Only search passes a query list, where the term travels as the "q" pair; the other GETs use
    // the default empty list.
    return rest::list<Track>(m_http->get(rest::path("/catalog/search"), {{QStringLiteral("q"), query}}),
                             &readTrackList);
}

} // namespace calyra
