#pragma once

#include "core/models/album_list_model.h"
#include "shared/data_holder.h"

namespace calyra {

// The catalogue's albums, in the server's order.
#ifdef Q_MOC_RUN
class AlbumListSource : public calyra::DataHolder
#else
class AlbumListSource : public HeldDataHolder<QList<Album>>
#endif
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
