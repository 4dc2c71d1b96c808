/*
 * Exposes a list of Album records to Qt item views through custom roles, reading each value from
 * the stored album only when data() asks for it. setAlbums replaces the whole list at once with a
 * model reset. The count property signals only when the number of rows actually changes.
 */
#include "core/models/album_list_model.h"

namespace calyra {

AlbumListModel::AlbumListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int AlbumListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: only the invisible root has children, so any valid parent has zero rows.
    return parent.isValid() ? 0 : count();
}

QVariant AlbumListModel::data(const QModelIndex &index, int role) const
{
    // Child indexes and rows past the last album yield an empty QVariant.
    if (!index.isValid() || index.parent().isValid() || index.row() >= rowCount())
        return {};
    const Album &album = m_albums.at(index.row());
    switch (role) {
    // DisplayRole and TitleRole both give the title.
    case Qt::DisplayRole:
    case TitleRole:
        return album.title();
    case IdRole:
        return album.id();
    case ArtistRole:
        return album.artist();
    case CoverFileRole:
        return album.coverFile().value_or(QString());
    case CoverUrlRole:
        return album.coverUrl().value_or(QString());
    case TrackCountRole:
        return album.trackCount();
    case TotalDurationMsRole:
        // Computed on every request, summing the tracks when the album has no positive duration of
        // its own.
        return album.totalDurationMs();
    default:
        return {};
    }
}

QHash<int, QByteArray> AlbumListModel::roleNames() const
{
    return {
        {IdRole, "id"},
        {TitleRole, "title"},
        {ArtistRole, "artist"},
        {CoverFileRole, "coverFile"},
        {CoverUrlRole, "coverUrl"},
        {TrackCountRole, "trackCount"},
        {TotalDurationMsRole, "totalDurationMs"},
    };
}

void AlbumListModel::setAlbums(QList<Album> albums)
{
    // The count is taken before the reset so that countChanged fires only when the size differs. A
    // replacement of the same size is announced by the reset alone.
    const int before = count();
    beginResetModel();
    m_albums = std::move(albums);
    endResetModel();
    if (count() != before)
        Q_EMIT countChanged();
}

} // namespace calyra
