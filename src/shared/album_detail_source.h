#pragma once

#include "core/models/album.h"
#include "core/models/track_list_model.h"
#include "shared/data_holder.h"

namespace calyra {

// One album with its tracks, for the album page.
#ifdef Q_MOC_RUN
class AlbumDetailSource : public calyra::DataHolder
#else
class AlbumDetailSource : public HeldDataHolder<Album>
#endif
{
    Q_OBJECT
    QML_ELEMENT
    /// The album's id; a new id holds another source.
    Q_PROPERTY(QString albumId READ albumId WRITE setAlbumId NOTIFY albumIdChanged)
    /// The album's title.
    Q_PROPERTY(QString title READ title NOTIFY albumChanged)
    /// The album's artist.
    Q_PROPERTY(QString artist READ artist NOTIFY albumChanged)
    /// "<count> pistes • <duration>".
    Q_PROPERTY(QString summary READ summary NOTIFY albumChanged)
    /// Where its cover loads from; empty when it has none.
    Q_PROPERTY(QString coverAddress READ coverAddress NOTIFY albumChanged)
    /// The tracks in the album's order.
    Q_PROPERTY(calyra::TrackListModel *tracks READ tracks CONSTANT)

public:
    explicit AlbumDetailSource(QObject *parent = nullptr);

    [[nodiscard]] const QString &albumId() const { return m_albumId; }
    void setAlbumId(const QString &albumId);
    [[nodiscard]] QString title() const { return m_album.title(); }
    [[nodiscard]] QString artist() const { return m_album.artist(); }
    [[nodiscard]] QString summary() const;
    [[nodiscard]] QString coverAddress() const;
    [[nodiscard]] TrackListModel *tracks() { return &m_tracks; }

Q_SIGNALS:
    void albumIdChanged();
    void albumChanged();

protected:
    void attach(DataProviders &providers) override;
    void valueArrived() override;

private:
    QString m_albumId;
    Album m_album;
    TrackListModel m_tracks;
};

} // namespace calyra
