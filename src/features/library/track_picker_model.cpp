#include "features/library/track_picker_model.h"

namespace calyra {

TrackPickerModel::TrackPickerModel(QObject *parent)
    : TrackListModel(parent)
{
}

QVariant TrackPickerModel::data(const QModelIndex &index, int role) const
{
    if (role != TickedRole)
        return TrackListModel::data(index, role);
    if (!index.isValid() || index.parent().isValid() || index.row() >= rowCount())
        return {};
    return m_ticked.contains(tracks().at(index.row()).id());
}

QHash<int, QByteArray> TrackPickerModel::roleNames() const
{
    QHash<int, QByteArray> names = TrackListModel::roleNames();
    names.insert(TickedRole, "ticked");
    return names;
}

void TrackPickerModel::offer(const QList<Track> &catalogue, const QSet<QString> &present)
{
    QList<Track> offered;
    for (const Track &track : catalogue) {
        if (!present.contains(track.id()))
            offered.append(track);
    }
    // Cleared just before the reset, which tells the views.
    m_ticked.clear();
    setTracks(std::move(offered));
}

void TrackPickerModel::toggle(int row)
{
    if (row < 0 || row >= count())
        return;
    const QString id = tracks().at(row).id();
    if (!m_ticked.removeOne(id))
        m_ticked.append(id);
    // The same id may be offered on more than one row; each shows the same box.
    Q_EMIT dataChanged(index(0), index(count() - 1), {TickedRole});
}

} // namespace calyra
