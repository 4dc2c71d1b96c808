#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QTimer>
#include <QVariantMap>

namespace calyra {

class MediaSession;

// org.mpris.MediaPlayer2.Player over a MediaSession. Changes are announced with one
// PropertiesChanged per turn of the event loop, holding only what differs from the last one;
// the position is read on demand and announced only when it jumps (Seeked).
class MprisPlayerAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    /// "Playing", "Paused" or "Stopped".
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    /// "None", "Track" or "Playlist"; writable.
    Q_PROPERTY(QString LoopStatus READ loopStatus WRITE setLoopStatus)
    Q_PROPERTY(bool Shuffle READ shuffle WRITE setShuffle)
    Q_PROPERTY(double Rate READ rate)
    Q_PROPERTY(double MinimumRate READ minimumRate)
    Q_PROPERTY(double MaximumRate READ maximumRate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    /// Microseconds into the current track.
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)

public:
    MprisPlayerAdaptor(QObject *service, MediaSession &session, QDBusConnection bus, QString objectPath);

    [[nodiscard]] QString playbackStatus() const;
    [[nodiscard]] QString loopStatus() const;
    void setLoopStatus(const QString &status);
    [[nodiscard]] bool shuffle() const;
    void setShuffle(bool enabled);
    [[nodiscard]] double rate() const;
    [[nodiscard]] double minimumRate() const { return 1.0; }
    [[nodiscard]] double maximumRate() const { return 1.0; }
    [[nodiscard]] QVariantMap metadata() const;
    [[nodiscard]] qlonglong position() const;
    [[nodiscard]] bool canGoNext() const;
    [[nodiscard]] bool canGoPrevious() const;
    [[nodiscard]] bool canPlay() const;
    [[nodiscard]] bool canPause() const;
    [[nodiscard]] bool canSeek() const;
    [[nodiscard]] bool canControl() const { return true; }

public Q_SLOTS:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong offset);
    // Ignored unless `trackId` is the current track's and the position lies within it.
    void SetPosition(const QDBusObjectPath &trackId, qlonglong position);

Q_SIGNALS:
    void Seeked(qlonglong position);

private:
    // Every announced property but the position, as published now.
    [[nodiscard]] QVariantMap announced() const;
    void publishChanges();

    MediaSession &m_session;
    QDBusConnection m_bus;
    QString m_objectPath;
    QVariantMap m_published;
    QTimer m_publish;
};

} // namespace calyra
