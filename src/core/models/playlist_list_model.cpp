/*
 * Serves a list of Playlist records to Qt views through custom roles and builds the French
 * track-count label that one role returns. Rows are read from the stored list on request.
 * setPlaylists replaces everything with a model reset and signals countChanged only when the size
 * changes.
 */
#include "core/models/playlist_list_model.h"

#include <QCoreApplication>

namespace calyra {

// Every count at or below 1, negatives included, takes the singular source, while 2 gives "2
// pistes". Both texts are looked up in the PlaylistListModel translation context.
QString trackCountLabel(qint64 trackCount)
{
    // Two sources rather than a numerus form: French counts 0 as singular, and no translation
    // is loaded for the source language.
    return trackCount <= 1 ? QCoreApplication::translate("PlaylistListModel", "%1 piste").arg(trackCount)
                           : QCoreApplication::translate("PlaylistListModel", "%1 pistes").arg(trackCount);
}

PlaylistListModel::PlaylistListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int PlaylistListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant PlaylistListModel::data(const QModelIndex &index, int role) const
{
    // Child indexes and rows past the last playlist yield an empty QVariant.
    if (!index.isValid() || index.parent().isValid() || index.row() >= rowCount())
        return {};
    const Playlist &playlist = m_playlists.at(index.row());
    switch (role) {
    // DisplayRole and NameRole both give the name.
    case Qt::DisplayRole:
    case NameRole:
        return playlist.name();
    case IdRole:
        return playlist.id();
    case CoverFileRole:
        return playlist.coverFile().value_or(QString());
    case TrackCountRole:
        return playlist.trackCount();
    case TrackCountTextRole:
        // The label is rebuilt and translated on every request rather than stored with the row.
        return trackCountLabel(playlist.trackCount());
    default:
        return {};
    }
}

QHash<int, QByteArray> PlaylistListModel::roleNames() const
{
    return {
        {IdRole, "id"},
        {NameRole, "name"},
        {CoverFileRole, "coverFile"},
        {TrackCountRole, "trackCount"},
        {TrackCountTextRole, "trackCountText"},
    };
}

void PlaylistListModel::setPlaylists(QList<Playlist> playlists)
{
    // The count is taken before the reset so that countChanged fires only when the size differs. A
    // replacement of the same size is announced by the reset alone.
    const int before = count();
    beginResetModel();
    m_playlists = std::move(playlists);
    endResetModel();
    if (count() != before)
        Q_EMIT countChanged();
}

} // namespace calyra
