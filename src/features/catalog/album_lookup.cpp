/*
 * Finds an album's id from its exact title by scanning the settled album list once, in order.
 */
#include "features/catalog/album_lookup.h"

#include "features/catalog/settled_value.h"
#include "features/data_providers.h"

namespace calyra {

QCoro::Task<std::optional<QString>> findAlbumIdByTitle(DataProviders &data, QString title)
{
    const auto source = data.albumsProvider();
    const std::optional<QList<Album>> albums = co_await settledValue(source);
    // No settled list means no answer, not an error.
    if (!albums)
        co_return std::nullopt;
    for (const Album &album : *albums) {
        if (album.title() == title)
            co_return album.id();
    }
    co_return std::nullopt;
}

} // namespace calyra
