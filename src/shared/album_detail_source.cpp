/*
 * Holds one album for the album page. Setting an id re-attaches to the provider for that id, and
 * each value that arrives updates the album, its track model and the texts derived from them.
 */
#include "shared/album_detail_source.h"

#include "app/app_bridge.h"
#include "app/composition_root.h"
#include "core/settings/settings_repository.h"
#include "features/catalog/album_presentation.h"
#include "features/catalog/cover_address.h"
#include "features/data_providers.h"

namespace calyra {

AlbumDetailSource::AlbumDetailSource(QObject *parent)
    : HeldDataHolder(parent)
{
}

void AlbumDetailSource::setAlbumId(const QString &albumId)
{
    // Setting the same id again keeps the current source and does not reload.
    if (albumId == m_albumId)
        return;
    m_albumId = albumId;
    Q_EMIT albumIdChanged();
    reattach();
}

void AlbumDetailSource::attach(DataProviders &providers)
{
    // An empty id attaches nothing, so no source is held until an id is set.
    if (m_albumId.isEmpty())
        return;
    m_held.source = providers.albumDetailProvider(m_albumId);
    watch(m_held.source.get());
}

void AlbumDetailSource::valueArrived()
{
    // The album and the track model are both updated before albumChanged, so bindings see them
    // together.
    m_album = *m_held.value();
    m_tracks.setTracks(m_album.tracks());
    Q_EMIT albumChanged();
}

QString AlbumDetailSource::summary() const
{
    return albumSummary(m_album);
}

QString AlbumDetailSource::coverAddress() const
{
    // Without an installed bridge there is no server address to build a cover address from.
    if (!AppBridge::installed())
        return {};
    const QString base = AppBridge::root().settingsRepositoryProvider().serverUrl();
    // An album for which coverAddress gives nothing gets the empty text.
    return calyra::coverAddress(base, m_album.coverFile(), m_album.coverUrl()).value_or(QString());
}

} // namespace calyra
