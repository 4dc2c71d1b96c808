#pragma once

#include "core/models/track_list_model.h"
#include "shared/data_holder.h"

namespace calyra {

// The catalogue's public tracks, in the server's order.
class TrackListSource : public DataHolder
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
    void detach() override { m_held.source.reset(); }
    [[nodiscard]] Snapshot snapshot() const override { return m_held.snapshot<Snapshot>(); }
    [[nodiscard]] DataSourceBase *current() const override { return m_held.source.get(); }
    QCoro::Task<> refreshSource() override { return m_held.refresh(); }
    void valueArrived() override { m_model.setTracks(*m_held.value()); }

private:
    HeldSource<QList<Track>> m_held;
    TrackListModel m_model;
};

} // namespace calyra
