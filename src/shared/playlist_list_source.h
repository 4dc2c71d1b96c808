#pragma once

#include "core/models/playlist_list_model.h"
#include "shared/data_holder.h"

namespace calyra {

// The user's playlists.
class PlaylistListSource : public DataHolder
{
    Q_OBJECT
    QML_ELEMENT
    /// The list, kept from the last load while a reload runs.
    Q_PROPERTY(calyra::PlaylistListModel *model READ model CONSTANT)

public:
    explicit PlaylistListSource(QObject *parent = nullptr);

    [[nodiscard]] PlaylistListModel *model() { return &m_model; }

protected:
    void attach(DataProviders &providers) override;
    void detach() override { m_held.source.reset(); }
    [[nodiscard]] Snapshot snapshot() const override { return m_held.snapshot<Snapshot>(); }
    [[nodiscard]] DataSourceBase *current() const override { return m_held.source.get(); }
    QCoro::Task<> refreshSource() override { return m_held.refresh(); }
    void valueArrived() override { m_model.setPlaylists(*m_held.value()); }

private:
    HeldSource<QList<Playlist>> m_held;
    PlaylistListModel m_model;
};

} // namespace calyra
