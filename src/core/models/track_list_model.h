#pragma once

#include "core/models/track.h"

#include <QAbstractListModel>
#include <QList>

namespace calyra {

// Tracks for list views. Rows are converted when a view asks for them, so handing over a
// catalogue of 100,000 tracks costs one list copy. Absent texts read as empty strings.
class TrackListModel : public QAbstractListModel
{
    Q_OBJECT
    /// Number of tracks.
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,
        ArtistRole,
        AlbumRole,
        CoverFileRole,
        CoverUrlRole,
        StreamUrlRole,
        DurationMsRole,
        DurationTextRole,
        IsFavoriteRole,
    };
    Q_ENUM(Role)

    explicit TrackListModel(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] int count() const { return static_cast<int>(m_tracks.size()); }
    [[nodiscard]] const QList<Track> &tracks() const { return m_tracks; }
    void setTracks(QList<Track> tracks);

Q_SIGNALS:
    void countChanged();

private:
    QList<Track> m_tracks;
};

} // namespace calyra
