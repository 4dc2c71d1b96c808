#include "features/library/track_picker_model.h"

namespace calyra {

TrackPickerModel::TrackPickerModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int TrackPickerModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant TrackPickerModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || index.row() >= rowCount())
        return {};
    const Track &track = m_tracks.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return track.title();
    case IdRole:
        return track.id();
    case ArtistRole:
        return track.artist();
    case TickedRole:
        return m_ticked.contains(track.id());
    default:
        return {};
    }
}

QHash<int, QByteArray> TrackPickerModel::roleNames() const
{
    return {
        {IdRole, "id"},
        {TitleRole, "title"},
        {ArtistRole, "artist"},
        {TickedRole, "ticked"},
    };
}

void TrackPickerModel::offer(const QList<Track> &catalogue, const QSet<QString> &present)
{
    const int before = count();
    beginResetModel();
    m_tracks.clear();
    m_ticked.clear();
    for (const Track &track : catalogue) {
        if (!present.contains(track.id()))
            m_tracks.append(track);
    }
    endResetModel();
    if (count() != before)
        Q_EMIT countChanged();
}

void TrackPickerModel::toggle(int row)
{
    if (row < 0 || row >= count())
        return;
    const QString id = m_tracks.at(row).id();
    if (!m_ticked.removeOne(id))
        m_ticked.append(id);
    // The same id may be offered on more than one row; each shows the same box.
    Q_EMIT dataChanged(index(0), index(count() - 1), {TickedRole});
}

} // namespace calyra
