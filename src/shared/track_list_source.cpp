/*
 * Binds the track list holder to the tracks provider, whose arrivals refill its model.
 */
#include "shared/track_list_source.h"

#include "features/data_providers.h"

namespace calyra {

TrackListSource::TrackListSource(QObject *parent)
    : HeldDataHolder(parent)
{
}

void TrackListSource::attach(DataProviders &providers)
{
    m_held.source = providers.tracksProvider();
    watch(m_held.source.get());
}

} // namespace calyra
