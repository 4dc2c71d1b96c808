#pragma once

#include "core/models/playlist_list_model.h"
#include "shared/data_holder.h"

namespace calyra {

// The user's playlists.
#ifdef Q_MOC_RUN
class PlaylistListSource : public calyra::DataHolder
#else
class PlaylistListSource : public HeldDataHolder<QList<Playlist>>
#endif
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
    void valueArrived() override { m_model.setPlaylists(*m_held.value()); }

private:
    PlaylistListModel m_model;
};

} // namespace calyra
