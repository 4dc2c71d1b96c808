#pragma once

#include "core/models/album_list_model.h"
#include "shared/data_holder.h"

namespace calyra {

// The catalogue's albums, in the server's order.
class AlbumListSource : public HeldDataHolder<QList<Album>>
{
    Q_OBJECT
    QML_ELEMENT
    /// The list, kept from the last load while a reload runs.
    Q_PROPERTY(calyra::AlbumListModel *model READ model CONSTANT)

public:
    explicit AlbumListSource(QObject *parent = nullptr);

    [[nodiscard]] AlbumListModel *model() { return &m_model; }

protected:
    void attach(DataProviders &providers) override;
    void valueArrived() override { m_model.setAlbums(*m_held.value()); }

private:
    AlbumListModel m_model;
};

} // namespace calyra
