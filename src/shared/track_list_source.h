#pragma once

#include "core/models/track_list_model.h"
#include "shared/data_holder.h"

namespace calyra {

// The catalogue's public tracks, in the server's order.
#ifdef Q_MOC_RUN
class TrackListSource : public calyra::DataHolder
#else
class TrackListSource : public HeldDataHolder<QList<Track>>
#endif
{
    Q_OBJECT
    QML_ELEMENT
    /// The list, kept from the last load while a reload runs.
    Q_PROPERTY(calyra::TrackListModel *model READ model CONSTANT)

public:
    explicit TrackListSource(QObject *parent = nullptr);

    [[nodiscard]] TrackListModel *model() { return &m_model; }

protected:
    void attach(DataProviders &providers) override;
    void valueArrived() override { m_model.setTracks(*m_held.value()); }

private:
    TrackListModel m_model;
};

} // namespace calyra
