/*
 * Blank queries get an already-finished empty task, so both paths return the same task type
 * without a request.
 */
#include "features/catalog/data/search_tracks.h"

namespace calyra {

namespace {

QCoro::Task<QList<Track>> noTracks()
{
    co_return QList<Track>();
}

} // namespace

QCoro::Task<QList<Track>> searchTracks(const CatalogClient &client, const QString &query)
{
    if (query.trimmed().isEmpty())
        return noTracks();
    return client.search(query);
}

} // namespace calyra
