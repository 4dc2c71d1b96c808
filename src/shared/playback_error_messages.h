#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace calyra {

class AudioPlayer;
class Player;

// Puts playback failures on the window's message bar: a command the player could not carry out,
// and an error of the audio player while it goes on by itself (a next track that cannot be
// opened, no audio output). A burst of the same failure (retries, a queue of dead streams, both
// signals for one cause) makes one message.
class PlaybackErrorMessages : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    // How long a message's text is not shown again: the time the bar shows a failure.
    static constexpr qint64 repeatWindowMs = 4000;

    explicit PlaybackErrorMessages(QObject *parent = nullptr);

private:
    void attach();
    void report(const QString &text);

    QPointer<Player> m_player;
    QPointer<AudioPlayer> m_audio;
    QString m_lastText;
    qint64 m_lastShownMs = 0;
};

} // namespace calyra
