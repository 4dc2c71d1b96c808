/*
 * Holds the favourite-tracks source from the providers and copies each value that arrives into its
 * track list model.
 */
#include "shared/favorites_source.h"

#include "features/data_providers.h"
#include "features/library/favorites.h"

namespace calyra {

FavoritesSource::FavoritesSource(QObject *parent)
    : HeldDataHolder(parent)
{
}

void FavoritesSource::attach(DataProviders &providers)
{
    m_held.source = providers.favoritesProvider();
    watch(m_held.source.get());
}

} // namespace calyra
