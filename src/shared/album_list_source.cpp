/*
 * Keeps the catalogue's album list: attaching takes the albums provider and watches it, and each
 * value that arrives is copied into the model.
 */
#include "shared/album_list_source.h"

#include "features/data_providers.h"

namespace calyra {

AlbumListSource::AlbumListSource(QObject *parent)
    : HeldDataHolder(parent)
{
}

void AlbumListSource::attach(DataProviders &providers)
{
    m_held.source = providers.albumsProvider();
    watch(m_held.source.get());
}

} // namespace calyra
