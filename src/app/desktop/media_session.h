#pragma once

#include "app/desktop/position_jump.h"
#include "core/audio/media_item.h"
#include "core/audio/playback_state.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <optional>

namespace calyra {

class CalyraAudioHandler;
class CoverFile;
class TransportControls;

// Playback as a desktop's media service shows it, and the commands it sends back, whatever the
// platform. State and commands go through TransportControls, so while casting they are the cast
// device's; the item and what may be done with it come from the audio handler.
class MediaSession : public QObject
{
    Q_OBJECT

public:
    enum class Status { Stopped, Playing, Paused };

    struct Capabilities
    {
        bool canGoNext = false;
        bool canGoPrevious = false;
        bool canPlay = false;
        bool canPause = false;
        bool canSeek = false;

        friend bool operator==(const Capabilities &, const Capabilities &) = default;
    };

    // `cover` is optional; without it no cover file is offered.
    MediaSession(TransportControls &transport, CalyraAudioHandler &handler, CoverFile *cover = nullptr,
                 QObject *parent = nullptr);
    ~MediaSession() override;

    [[nodiscard]] Status status() const;
    [[nodiscard]] const std::optional<MediaItem> &item() const;
    [[nodiscard]] QString trackId() const;
    [[nodiscard]] qint64 positionMs() const;
    // 0 while unknown.
    [[nodiscard]] qint64 durationMs() const;
    [[nodiscard]] RepeatMode repeatMode() const;
    [[nodiscard]] bool shuffle() const;
    [[nodiscard]] double rate() const;
    [[nodiscard]] Capabilities capabilities() const;
    // The current cover as a local file; empty while there is none.
    [[nodiscard]] QString coverFile() const;

    // Each does nothing where the capabilities say it cannot be done.
    void play();
    void pause();
    void togglePlayPause();
    void stop();
    void next();
    void previous();
    // Relative to the current position; past the end goes on to the next item.
    void seekBy(qint64 deltaMs);
    // Within the current item only: a position outside it is ignored.
    void seekTo(qint64 positionMs);
    void setRepeatMode(RepeatMode mode);
    void setShuffle(bool enabled);

Q_SIGNALS:
    // Anything but the position changed; several changes in a row may come as one.
    void changed();
    // The position jumped (a seek here or anywhere else).
    void seeked(qint64 positionMs);

private:
    void onItemChanged();
    void onPositionChanged();
    void anchorPosition();

    TransportControls &m_transport;
    QPointer<CalyraAudioHandler> m_handler;
    QPointer<CoverFile> m_cover;
    PositionJump m_jump;
    QElapsedTimer m_clock;
    QString m_anchoredTrack;
};

} // namespace calyra
