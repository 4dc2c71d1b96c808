#pragma once

#include "core/models/track.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QStringList>

namespace calyra {

// The tracks offered for adding to a playlist: the catalogue's tracks not already in it, in
// catalogue order, each with a box. The ticked ids are kept in the order they were ticked, which
// is the order they are added in.
class TrackPickerModel : public QAbstractListModel
{
    Q_OBJECT
    /// Number of tracks offered.
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,
        ArtistRole,
        TickedRole,
    };
    Q_ENUM(Role)

    explicit TrackPickerModel(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] int count() const { return static_cast<int>(m_tracks.size()); }
    [[nodiscard]] const QStringList &tickedIds() const { return m_ticked; }

    // Offers `catalogue` minus the ids in `present`, with nothing ticked.
    void offer(const QList<Track> &catalogue, const QSet<QString> &present);
    // Ticks the row's track, or unticks it when it is ticked.
    Q_INVOKABLE void toggle(int row);

Q_SIGNALS:
    void countChanged();

private:
    QList<Track> m_tracks;
    QStringList m_ticked;
};

} // namespace calyra
