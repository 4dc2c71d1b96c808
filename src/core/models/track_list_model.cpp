/*
 * Presents a list of tracks to Qt views as a flat model, one row per track and one role per field.
 * data() converts a row's field only when a view asks for it. setTracks swaps the whole list under
 * a model reset and reports size changes through countChanged.
 */
#include "core/models/track_list_model.h"

#include "core/utils/time_format.h"

namespace calyra {

TrackListModel::TrackListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int TrackListModel::rowCount(const QModelIndex &parent) const
{
    // The model is flat: an index with a valid parent has no children.
    return parent.isValid() ? 0 : count();
}

QVariant TrackListModel::data(const QModelIndex &index, int role) const
{
    // An invalid index, a child index or a row past the end gives an empty QVariant.
    if (!index.isValid() || index.parent().isValid() || index.row() >= rowCount())
        return {};
    const Track &track = m_tracks.at(index.row());
    switch (role) {
    // Display and title share a case, so plain views show the title.
    case Qt::DisplayRole:
    case TitleRole:
        return track.title();
    case IdRole:
        return track.id();
    case ArtistRole:
        return track.artist();
    case AlbumRole:
        // An absent album reads as an empty string, so views cannot tell it from a present empty
        // one.
        return track.album().value_or(QString());
    case CoverFileRole:
        return track.coverFile().value_or(QString());
    case CoverUrlRole:
        return track.coverUrl().value_or(QString());
    case StreamUrlRole:
        return track.streamUrl().value_or(QString());
    case DurationMsRole:
        return track.durationMs();
    case DurationTextRole:
        return formatMs(track.durationMs());
    case IsFavoriteRole:
        return track.isFavorite();
    default:
        return {};
    }
}

QHash<int, QByteArray> TrackListModel::roleNames() const
{
    return {
        {IdRole, "id"},
        {TitleRole, "title"},
        {ArtistRole, "artist"},
        {AlbumRole, "album"},
        {CoverFileRole, "coverFile"},
        {CoverUrlRole, "coverUrl"},
        {StreamUrlRole, "streamUrl"},
        {DurationMsRole, "durationMs"},
        {DurationTextRole, "durationText"},
        {IsFavoriteRole, "isFavorite"},
    };
}

// A reset always refreshes the views. countChanged fires only when the size differs, so replacing
// 10 tracks with 10 others emits no countChanged.
void TrackListModel::setTracks(QList<Track> tracks)
{
    const int before = count();
    beginResetModel();
    m_tracks = std::move(tracks);
    endResetModel();
    if (count() != before)
        Q_EMIT countChanged();
}

} // namespace calyra
