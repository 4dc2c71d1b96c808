#pragma once

#include "core/audio/audio_backend.h"
#include "core/audio/audio_player.h"
#include "core/audio/media_item.h"
#include "core/audio/playback_state.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace calyra {

using StreamHeaders = std::optional<QMap<QString, QString>>;

// The one owner of audio output for the run. Turns media items and stream URLs into the
// player's source and publishes the media-session state: playback state, queue, current item.
// Each value is a property whose change signal fires on every set, also when the value is equal.
class CalyraAudioHandler : public QObject
{
    Q_OBJECT
    /// The media-session state, replaced whole at every playback event.
    Q_PROPERTY(calyra::PlaybackState playbackState READ playbackState NOTIFY playbackStateChanged)
    /// Whether an item is current.
    Q_PROPERTY(bool hasMediaItem READ hasMediaItem NOTIFY mediaItemChanged)
    /// The current item; an empty one when none.
    Q_PROPERTY(calyra::MediaItem mediaItem READ mediaItemOrEmpty NOTIFY mediaItemChanged)

public:
    explicit CalyraAudioHandler(std::unique_ptr<AudioBackend> backend, QObject *parent = nullptr);
    ~CalyraAudioHandler() override;

    [[nodiscard]] const PlaybackState &playbackState() const { return m_playbackState; }
    [[nodiscard]] const QList<MediaItem> &queue() const { return m_queue; }
    [[nodiscard]] const std::optional<MediaItem> &mediaItem() const { return m_mediaItem; }
    [[nodiscard]] bool hasMediaItem() const { return mediaItem().has_value(); }
    [[nodiscard]] MediaItem mediaItemOrEmpty() const { return mediaItem().value_or(MediaItem{}); }
    [[nodiscard]] AudioPlayer &player() { return *m_player; }
    [[nodiscard]] AudioBackend &backend() { return *m_backend; }

    // Replaces the queue and the source; does not start playback. A newer load makes a load
    // still under way fail with AudioLoadInterrupted, and it never replaces the newer source.
    QCoro::Task<> loadQueue(QList<MediaItem> items, QStringList urls, StreamHeaders headers, int startIndex);
    // The same with headers chosen per stream (the token goes only to the server's origin).
    QCoro::Task<> loadQueue(QList<MediaItem> items, QList<AudioSource> sources, int startIndex);
    // Plays one track as the only source; the queue is left as it was.
    QCoro::Task<> playFromTrackId(QString trackId, QString url, StreamHeaders headers, std::optional<MediaItem> item);
    QCoro::Task<> play();
    QCoro::Task<> pause();
    QCoro::Task<> seek(std::chrono::milliseconds position);
    QCoro::Task<> skipToNext();
    QCoro::Task<> skipToPrevious();
    QCoro::Task<> setShuffleMode(ShuffleMode mode);
    QCoro::Task<> setRepeatMode(RepeatMode mode);

Q_SIGNALS:
    void playbackStateChanged(const calyra::PlaybackState &state);
    void queueChanged(const QList<calyra::MediaItem> &queue);
    void mediaItemChanged();

private:
    using SourceAction = std::function<QCoro::Task<>()>;

    QCoro::Task<> loadSources(QList<MediaItem> items, QList<AudioSource> sources, int startIndex);
    QCoro::Task<> setAudioSourceWithRetry(SourceAction action);
    QCoro::Task<> skipAfterCompletion();
    void broadcastState(const PlaybackEvent &event);
    void rebroadcastState();
    void showItemAt(int index);
    void setPlaybackState(PlaybackState state);
    void setQueue(QList<MediaItem> queue);
    void setMediaItem(std::optional<MediaItem> item);

    // Declared before the player, which refers to it until its own destruction.
    std::unique_ptr<AudioBackend> m_backend;
    std::unique_ptr<AudioPlayer> m_player;
    std::optional<PlaybackEvent> m_lastPlaybackEvent;
    PlaybackState m_playbackState;
    QList<MediaItem> m_queue;
    std::optional<MediaItem> m_mediaItem;
    // Bumped by every source load, so a load in its retry pauses knows a newer one began.
    quint64 m_loadGeneration = 0;
};

} // namespace calyra
