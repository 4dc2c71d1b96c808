#pragma once

#include "core/audio/playback_state.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>

class QJSEngine;
class QQmlEngine;

namespace calyra {

class CalyraAudioHandler;
class GoogleCastController;
class Player;

// What the player screens, the mini player and the keyboard show of playback and where their
// transport commands go. Every command passes through send(), the one place that picks the
// device that plays: the Chromecast receiver while it casts, else the local player. The getters
// read the same device. Local failures go to Player::requestFailed, as for Playback.
class TransportControls : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// True while audio plays on another device; commands then go there.
    Q_PROPERTY(bool casting READ casting NOTIFY castingChanged)
    /// True while playing (false before any playback state); the receiver's state while casting.
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    /// The current item's id; empty without one.
    Q_PROPERTY(QString currentTrackId READ currentTrackId NOTIFY currentTrackChanged)
    // The milliseconds reach QML as numbers: Qt 6.4's QML tooling knows no 64-bit integer type.
    /// Position in the current item in milliseconds (0 while unknown).
    Q_PROPERTY(double positionMs READ positionMs NOTIFY positionChanged)
    /// The player's (or receiver's) duration, else the item's, else 0.
    Q_PROPERTY(double durationMs READ durationMs NOTIFY durationChanged)
    /// How far the stream is loaded, in milliseconds; 0 while casting (the receiver does not say).
    Q_PROPERTY(double bufferedMs READ bufferedMs NOTIFY bufferedChanged)
    /// Always off while casting: the receiver plays the queue in order.
    Q_PROPERTY(bool shuffleOn READ shuffleOn NOTIFY modesChanged)
    /// "none", "one", "group" or "all"; "none" while casting.
    Q_PROPERTY(QString repeatMode READ repeatModeName NOTIFY modesChanged)
    /// The queue in order, one map per item: title, artist, current (its id is the current
    /// item's), durationText (empty without a duration).
    Q_PROPERTY(QVariantList queue READ queue NOTIFY queueChanged)
    /// False while nothing shows the position (the window is minimised): it then stops ticking.
    Q_PROPERTY(bool watched READ watched WRITE setWatched NOTIFY watchedChanged)

public:
    static TransportControls *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    [[nodiscard]] bool casting() const;
    [[nodiscard]] bool playing() const;
    [[nodiscard]] QString currentTrackId() const;
    [[nodiscard]] qint64 positionMs() const;
    [[nodiscard]] qint64 durationMs() const;
    [[nodiscard]] qint64 bufferedMs() const;
    [[nodiscard]] bool shuffleOn() const;
    [[nodiscard]] RepeatMode repeatMode() const;
    [[nodiscard]] QString repeatModeName() const;
    [[nodiscard]] const QVariantList &queue() const { return m_queue; }
    [[nodiscard]] bool watched() const { return m_watched; }
    void setWatched(bool watched);

    // A position as the seek bar shows it: m:ss, or h:mm:ss from one hour on.
    Q_INVOKABLE static QString formatTime(qint64 ms);

    Q_INVOKABLE void togglePlayPause();
    // For the desktop's media controls, which name the state they want rather than toggle.
    void play();
    void pause();
    void setShuffle(bool enabled);
    void setRepeat(calyra::RepeatMode mode);
    Q_INVOKABLE void previous();
    Q_INVOKABLE void next();
    Q_INVOKABLE void seek(qint64 positionMs);
    // From the current position, kept within the track.
    Q_INVOKABLE void seekBy(qint64 deltaMs);
    // Both ignored while casting.
    Q_INVOKABLE void toggleShuffle();
    Q_INVOKABLE void cycleRepeat();

Q_SIGNALS:
    void castingChanged();
    void playingChanged();
    void currentTrackChanged();
    void positionChanged();
    void durationChanged();
    void bufferedChanged();
    void modesChanged();
    void queueChanged();
    void watchedChanged();

private:
    using LocalCommand = std::function<QCoro::Task<>(Player &)>;
    using CastCommand = std::function<QCoro::Task<>(GoogleCastController &)>;

    // The values the screens show, compared before and after a change to tell which
    // notifications it calls for.
    struct Shown
    {
        bool casting = false;
        bool playing = false;
        qint64 positionMs = 0;
        qint64 durationMs = 0;
        qint64 bufferedMs = 0;
        bool shuffleOn = false;
        RepeatMode repeatMode = RepeatMode::None;
        friend bool operator==(const Shown &, const Shown &) = default;
    };

    explicit TransportControls(QObject *parent = nullptr);
    void connectHandler();
    void takeState(const PlaybackState &state);
    void rebuildQueue();
    [[nodiscard]] Shown shown() const;
    void announce();
    // Without a cast command the command does nothing while casting.
    void send(const LocalCommand &local, const CastCommand &cast);

    QPointer<CalyraAudioHandler> m_handler;
    QPointer<GoogleCastController> m_cast;
    Shown m_shown;
    bool m_playing = false;
    qint64 m_bufferedMs = 0;
    bool m_shuffleOn = false;
    RepeatMode m_repeatMode = RepeatMode::None;
    QVariantList m_queue;
    bool m_watched = true;
};

} // namespace calyra
