#pragma once

#include "core/models/album.h"

#include <QAbstractListModel>
#include <QList>

namespace calyra {

// Albums for grids and lists; rows are converted when a view asks for them. Absent texts read
// as empty strings.
class AlbumListModel : public QAbstractListModel
{
    Q_OBJECT
    /// Number of albums.
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,
        ArtistRole,
        CoverFileRole,
        CoverUrlRole,
        TrackCountRole,
        TotalDurationMsRole,
    };
    Q_ENUM(Role)

    explicit AlbumListModel(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] int count() const { return static_cast<int>(m_albums.size()); }
    [[nodiscard]] const QList<Album> &albums() const { return m_albums; }
    void setAlbums(QList<Album> albums);

Q_SIGNALS:
    void countChanged();

private:
    QList<Album> m_albums;
};

} // namespace calyra
