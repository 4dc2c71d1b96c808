/*
 * Loads one playlist by id through the data providers and mirrors it into a name, a track model
 * and a count text. A new id reattaches, which detaches first: detach clears the held playlist and
 * the model, then attach asks for the new id's source unless the id is empty. Each arrived value
 * replaces both and emits playlistChanged.
 */
#include "shared/playlist_detail_source.h"

#include "core/models/playlist_list_model.h"
#include "features/data_providers.h"

namespace calyra {

PlaylistDetailSource::PlaylistDetailSource(QObject *parent)
    : HeldDataHolder(parent)
{
}

void PlaylistDetailSource::setPlaylistId(const QString &playlistId)
{
    if (playlistId == m_playlistId)
        return;
    m_playlistId = playlistId;
    Q_EMIT playlistIdChanged();
    reattach();
}

QString PlaylistDetailSource::trackCountText() const
{
    // Counts the model's rows rather than any count field of the playlist.
    return trackCountLabel(m_tracks.count());
}

void PlaylistDetailSource::attach(DataProviders &providers)
{
    if (m_playlistId.isEmpty())
        return;
    m_held.source = providers.playlistDetailProvider(m_playlistId);
    watch(m_held.source.get());
}

void PlaylistDetailSource::detach()
{
    HeldDataHolder::detach();
    // What another id (or another server) loaded is not this playlist.
    m_playlist.reset();
    m_tracks.setTracks({});
    Q_EMIT playlistChanged();
}

void PlaylistDetailSource::valueArrived()
{
    m_playlist = *m_held.value();
    m_tracks.setTracks(m_playlist->tracks());
    Q_EMIT playlistChanged();
}

} // namespace calyra
