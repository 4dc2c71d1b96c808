/*
 * Loads one track by id and derives its album presence, duration text and cover address from it. A
 * new id reattaches, attach skips an empty id, and each arrived value replaces the track and emits
 * trackChanged. findAlbum looks up the album's id by title and reports it through albumFound.
 */
#include "shared/track_detail_source.h"

#include "app/app_bridge.h"
#include "app/composition_root.h"
#include "core/settings/settings_repository.h"
#include "core/utils/time_format.h"
#include "features/catalog/album_lookup.h"
#include "features/catalog/cover_address.h"
#include "features/data_providers.h"

namespace calyra {

TrackDetailSource::TrackDetailSource(QObject *parent)
    : HeldDataHolder(parent)
{
}

void TrackDetailSource::setTrackId(const QString &trackId)
{
    if (trackId == m_trackId)
        return;
    m_trackId = trackId;
    Q_EMIT trackIdChanged();
    reattach();
}

void TrackDetailSource::attach(DataProviders &providers)
{
    if (m_trackId.isEmpty())
        return;
    m_held.source = providers.trackDetailProvider(m_trackId);
    watch(m_held.source.get());
}

void TrackDetailSource::valueArrived()
{
    m_track = *m_held.value();
    Q_EMIT trackChanged();
}

bool TrackDetailSource::hasAlbum() const
{
    // An album name that is blank or only whitespace counts as no album.
    return m_track.album() && !m_track.album()->trimmed().isEmpty();
}

QString TrackDetailSource::durationText() const
{
    return formatMs(m_track.durationMs());
}

QString TrackDetailSource::coverAddress() const
{
    if (!AppBridge::installed())
        return {};
    // The address is built on the server address saved in settings; without a bridge it is empty.
    const QString base = AppBridge::root().settingsRepositoryProvider().serverUrl();
    return calyra::coverAddress(base, m_track.coverFile(), m_track.coverUrl()).value_or(QString());
}

void TrackDetailSource::findAlbum()
{
    if (hasAlbum() && AppBridge::installed())
        lookUpAlbum();
}

QCoro::Task<> TrackDetailSource::lookUpAlbum()
{
    // The lookup awaits, so the guard keeps albumFound off an object destroyed meanwhile; when no
    // id is found, nothing is emitted.
    QPointer<TrackDetailSource> self(this);
    const QString title = albumName();
    const std::optional<QString> albumId = co_await findAlbumIdByTitle(AppBridge::root().dataProviders(), title);
    if (self && albumId)
        Q_EMIT self->albumFound(*albumId);
}

} // namespace calyra
