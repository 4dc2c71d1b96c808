/*
 * Holds the user's playlists from the playlists provider and copies each loaded list into its
 * model.
 */
#include "shared/playlist_list_source.h"

#include "features/data_providers.h"

namespace calyra {

PlaylistListSource::PlaylistListSource(QObject *parent)
    : HeldDataHolder(parent)
{
}

void PlaylistListSource::attach(DataProviders &providers)
{
    m_held.source = providers.playlistsProvider();
    watch(m_held.source.get());
}

} // namespace calyra
