#pragma once

#include "core/models/track.h"
#include "shared/data_holder.h"

#include <QPointer>

namespace calyra {

// One track, for the track page.
#ifdef Q_MOC_RUN
class TrackDetailSource : public calyra::DataHolder
#else
class TrackDetailSource : public HeldDataHolder<Track>
#endif
{
    Q_OBJECT
    QML_ELEMENT
    /// The track's id; a new id holds another source.
    Q_PROPERTY(QString trackId READ trackId WRITE setTrackId NOTIFY trackIdChanged)
    /// The track's title, unchanged (even empty).
    Q_PROPERTY(QString title READ title NOTIFY trackChanged)
    /// The track's artist.
    Q_PROPERTY(QString artist READ artist NOTIFY trackChanged)
    /// True when the track names an album (not blank): the page links to it.
    Q_PROPERTY(bool hasAlbum READ hasAlbum NOTIFY trackChanged)
    /// The album's name as stored.
    Q_PROPERTY(QString albumName READ albumName NOTIFY trackChanged)
    /// The duration as minutes and seconds ("0:00" without one).
    Q_PROPERTY(QString durationText READ durationText NOTIFY trackChanged)
    /// Where its cover loads from; empty when it has none.
    Q_PROPERTY(QString coverAddress READ coverAddress NOTIFY trackChanged)

public:
    explicit TrackDetailSource(QObject *parent = nullptr);

    [[nodiscard]] const QString &trackId() const { return m_trackId; }
    void setTrackId(const QString &trackId);
    [[nodiscard]] QString title() const { return m_track.title(); }
    [[nodiscard]] QString artist() const { return m_track.artist(); }
    [[nodiscard]] bool hasAlbum() const;
    [[nodiscard]] QString albumName() const { return m_track.album().value_or(QString()); }
    [[nodiscard]] QString durationText() const;
    [[nodiscard]] QString coverAddress() const;
    [[nodiscard]] const Track &track() const { return m_track; }

    // Looks for the album whose title is exactly the track's album (waiting for the album list
    // when needed); albumFound follows only when there is one and this holder is still there.
    Q_INVOKABLE void findAlbum();

Q_SIGNALS:
    void trackIdChanged();
    void trackChanged();
    void albumFound(const QString &albumId);

protected:
    void attach(DataProviders &providers) override;
    void valueArrived() override;

private:
    QCoro::Task<> lookUpAlbum();

    QString m_trackId;
    Track m_track;
};

} // namespace calyra
