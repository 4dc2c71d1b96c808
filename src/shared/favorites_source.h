#pragma once

#include "core/models/track_list_model.h"
#include "shared/data_holder.h"

namespace calyra {

// The user's favourite tracks; a favourite toggled anywhere shows here at once.
#ifdef Q_MOC_RUN
class FavoritesSource : public calyra::DataHolder
#else
class FavoritesSource : public HeldDataHolder<QList<Track>>
#endif
{
    Q_OBJECT
    QML_ELEMENT
    /// The list, kept from the last load while a reload runs.
    Q_PROPERTY(calyra::TrackListModel *model READ model CONSTANT)

public:
    explicit FavoritesSource(QObject *parent = nullptr);

    [[nodiscard]] TrackListModel *model() { return &m_model; }

protected:
    void attach(DataProviders &providers) override;
    void valueArrived() override { m_model.setTracks(*m_held.value()); }

private:
    TrackListModel m_model;
};

} // namespace calyra
