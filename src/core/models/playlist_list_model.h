#pragma once

#include "core/models/playlist.h"

#include <QAbstractListModel>
#include <QList>

namespace calyra {

// Playlists for lists and the add-to-playlist sheet; `trackCount` is the server's count, not
// the length of `tracks`. An absent cover reads as an empty string.
class PlaylistListModel : public QAbstractListModel
{
    Q_OBJECT
    /// Number of playlists.
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        CoverFileRole,
        TrackCountRole,
        TrackCountTextRole,
    };
    Q_ENUM(Role)

    explicit PlaylistListModel(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] int count() const { return static_cast<int>(m_playlists.size()); }
    [[nodiscard]] const QList<Playlist> &playlists() const { return m_playlists; }
    void setPlaylists(QList<Playlist> playlists);

Q_SIGNALS:
    void countChanged();

private:
    QList<Playlist> m_playlists;
};

// "<n> piste" for 0 and 1, "<n> pistes" otherwise.
[[nodiscard]] QString trackCountLabel(qint64 trackCount);

} // namespace calyra
