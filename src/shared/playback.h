#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace calyra {

class CalyraAudioHandler;
class Player;

// Playback for QML: starting lists and tracks from the screens' models and sources, and the
// current item as the player screens show it (transport goes through TransportControls).
// Failures of playback started here go to Player::requestFailed.
class Playback : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// True while a media item is current.
    Q_PROPERTY(bool hasMediaItem READ hasMediaItem NOTIFY mediaItemChanged)
    /// The current item's title.
    Q_PROPERTY(QString title READ title NOTIFY mediaItemChanged)
    /// The current item's artist (empty without one).
    Q_PROPERTY(QString artist READ artist NOTIFY mediaItemChanged)
    /// Where the current item's cover loads from; empty without one.
    Q_PROPERTY(QString coverAddress READ coverAddress NOTIFY mediaItemChanged)

public:
    static Playback *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    [[nodiscard]] bool hasMediaItem() const;
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString artist() const;
    [[nodiscard]] QString coverAddress() const;

    // The whole list of a track list model, from row `index`.
    Q_INVOKABLE void playFromList(QObject *trackList, int index);
    // A shuffled copy of the list, from its first entry; the model keeps its order.
    Q_INVOKABLE void playShuffled(QObject *trackList);
    // The one track a TrackDetailSource holds.
    Q_INVOKABLE void playTrack(QObject *trackDetailSource);

Q_SIGNALS:
    void mediaItemChanged();

private:
    explicit Playback(QObject *parent = nullptr);
    void connectHandler();
    [[nodiscard]] Player *player();

    QPointer<CalyraAudioHandler> m_handler;
};

} // namespace calyra
