#pragma once

#include "core/models/track_list_model.h"

#include <QSet>
#include <QStringList>

namespace calyra {

// The tracks offered for adding to a playlist: the catalogue's tracks not already in it, in
// catalogue order, each with a box. The ticked ids are kept in the order they were ticked, which
// is the order they are added in.
// The base named in full: QML's type registration does not look names up in our namespace.
class TrackPickerModel : public calyra::TrackListModel
{
    Q_OBJECT

public:
    enum Role {
        TickedRole = IsFavoriteRole + 1,
    };
    Q_ENUM(Role)

    explicit TrackPickerModel(QObject *parent = nullptr);

    [[nodiscard]] QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] const QStringList &tickedIds() const { return m_ticked; }

    // Offers `catalogue` minus the ids in `present`, with nothing ticked.
    void offer(const QList<Track> &catalogue, const QSet<QString> &present);
    // Ticks the row's track, or unticks it when it is ticked.
    Q_INVOKABLE void toggle(int row);

private:
    QStringList m_ticked;
};

} // namespace calyra
