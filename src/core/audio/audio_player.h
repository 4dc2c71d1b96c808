#pragma once

#include "core/audio/audio_backend.h"
#include "core/audio/media_item.h"
#include "core/audio/playback_state.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace calyra {

class AudioLoadWaiter;

// One entry of the player's source: the file and the media item it stands for.
struct PlayerSource
{
    AudioSource audio;
    std::optional<MediaItem> tag;

    friend bool operator==(const PlayerSource &, const PlayerSource &) = default;
};

// The player's state at one of its playback events (load, item change, seek, play, pause,
// buffering, completion).
struct PlaybackEvent
{
    ProcessingState processingState = ProcessingState::Idle;
    std::chrono::milliseconds updatePosition{0};
    std::chrono::milliseconds bufferedPosition{0};
    std::optional<std::chrono::milliseconds> duration;
    std::optional<int> currentIndex;

    friend bool operator==(const PlaybackEvent &, const PlaybackEvent &) = default;
};

// The queue rules over one engine: a list of sources with a current index, shuffle order and
// loop mode, automatic advance, and the engine's gapless "next file" kept equal to the item the
// rules say follows.
class AudioPlayer : public QObject
{
    Q_OBJECT
    /// Idle before any source, loading while one is set, buffering or ready while it plays,
    /// completed at the end when nothing follows.
    Q_PROPERTY(calyra::ProcessingState processingState READ processingState NOTIFY processingStateChanged)
    /// True from play() until pause(), whether or not audio is flowing.
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    /// Index of the current item in the source, -1 when none.
    Q_PROPERTY(int currentIndex READ currentIndexOrMinusOne NOTIFY currentIndexChanged)
    /// Off, one or all.
    Q_PROPERTY(calyra::LoopMode loopMode READ loopMode NOTIFY loopModeChanged)
    /// Whether next and previous follow the shuffle order drawn at load.
    Q_PROPERTY(bool shuffleModeEnabled READ shuffleModeEnabled NOTIFY shuffleModeEnabledChanged)
    /// Playback rate, 1.0 is normal.
    Q_PROPERTY(double speed READ speed NOTIFY speedChanged)
    /// Position in the current item, in milliseconds.
    Q_PROPERTY(qint64 positionMs READ positionMs NOTIFY positionChanged)
    /// Duration of the current item in milliseconds, 0 while unknown.
    Q_PROPERTY(qint64 durationMs READ durationMs NOTIFY durationChanged)
    /// How far the fetched data reaches in the current item, in milliseconds.
    Q_PROPERTY(qint64 bufferedPositionMs READ bufferedPositionMs NOTIFY bufferedPositionChanged)

public:
    using Duration = std::chrono::milliseconds;

    explicit AudioPlayer(AudioBackend &backend, QObject *parent = nullptr);
    ~AudioPlayer() override;

    // Each completes when the engine reports the file loaded; throws AudioSourceError when the
    // load fails and AudioLoadInterrupted when a newer load replaces it first.
    QCoro::Task<> setSource(PlayerSource source, Duration initialPosition = Duration::zero());
    // A concatenation; the shuffle order is drawn here, with the initial item first.
    QCoro::Task<> setSources(QList<PlayerSource> sources, int initialIndex = 0,
                             Duration initialPosition = Duration::zero());

    // Completes once playback is under way, not at the end of the item.
    QCoro::Task<> play();
    QCoro::Task<> pause();
    QCoro::Task<> seek(Duration position);
    // Loads another item (like setSource) or seeks within the current one.
    QCoro::Task<> seekToIndex(int index, Duration position = Duration::zero());
    // Nothing happens when there is no such item.
    QCoro::Task<> seekToNext();
    QCoro::Task<> seekToPrevious();
    QCoro::Task<> setShuffleModeEnabled(bool enabled);
    QCoro::Task<> setLoopMode(LoopMode mode);
    QCoro::Task<> setSpeed(double speed);

    // None without a source or current index; with loop one the current item itself; otherwise
    // the neighbour in the effective order, wrapping around only with loop all.
    [[nodiscard]] std::optional<int> nextIndex() const;
    [[nodiscard]] std::optional<int> previousIndex() const;
    [[nodiscard]] bool hasNext() const { return nextIndex().has_value(); }
    [[nodiscard]] bool hasPrevious() const { return previousIndex().has_value(); }

    [[nodiscard]] const QList<PlayerSource> &sequence() const { return m_sequence; }
    [[nodiscard]] const QList<int> &shuffleIndices() const { return m_shuffleOrder; }
    [[nodiscard]] QList<int> effectiveIndices() const;

    [[nodiscard]] ProcessingState processingState() const { return m_state; }
    [[nodiscard]] bool playing() const { return m_playing; }
    [[nodiscard]] std::optional<int> currentIndex() const { return m_currentIndex; }
    [[nodiscard]] int currentIndexOrMinusOne() const { return m_currentIndex.value_or(-1); }
    [[nodiscard]] LoopMode loopMode() const { return m_loopMode; }
    [[nodiscard]] bool shuffleModeEnabled() const { return m_shuffle; }
    [[nodiscard]] double speed() const { return m_speed; }
    [[nodiscard]] Duration position() const;
    [[nodiscard]] qint64 positionMs() const { return position().count(); }
    [[nodiscard]] std::optional<Duration> duration() const { return m_duration; }
    [[nodiscard]] qint64 durationMs() const { return m_duration ? m_duration->count() : 0; }
    [[nodiscard]] Duration bufferedPosition() const { return m_bufferedPosition; }
    [[nodiscard]] qint64 bufferedPositionMs() const { return m_bufferedPosition.count(); }
    // The latest playback event.
    [[nodiscard]] const PlaybackEvent &playbackEvent() const { return m_lastEvent; }
    // Counts the loads started; a caller compares it to learn whether another load began.
    [[nodiscard]] quint64 loadGeneration() const { return m_loadGeneration; }

    // The position timer's period while playing: duration / 800, kept within 16..200 ms.
    [[nodiscard]] static Duration positionInterval(std::optional<Duration> duration);
    // Position ticks serve only what shows them: with nothing shown (a minimised window) the
    // timer stops, and reads of position() stay exact. Back on, the position is sent at once.
    void setPositionWatched(bool watched);
    // True while the position timer runs.
    [[nodiscard]] bool pollingPosition() const { return m_positionTimer.isActive(); }

Q_SIGNALS:
    void playbackEventOccurred(const calyra::PlaybackEvent &event);
    void processingStateChanged();
    void playingChanged();
    void currentIndexChanged();
    void loopModeChanged();
    void shuffleModeEnabledChanged();
    void speedChanged();
    void positionChanged();
    void durationChanged();
    void bufferedPositionChanged();
    // The current file failed while playing (load failures go to the loader instead).
    void errorOccurred(const QString &message);

private:
    QCoro::Task<> loadItem(int index, Duration position);
    QCoro::Task<> advanceTo(int index);

    void onFileStarted(AudioBackend::FileId id);
    void onFileLoaded(AudioBackend::FileId id);
    void onPlaybackRestarted();
    void onFileEnded(AudioBackend::FileId id, AudioEndReason reason, const QString &error);
    void onBufferingChanged();
    void onDurationChanged();

    void takeOverNext();
    // The load under way for `id` while its outcome is open. A load already settled may not have
    // resumed its caller yet: a failure after that is the listener's to hear, not the load's.
    [[nodiscard]] AudioLoadWaiter *openLoadFor(AudioBackend::FileId id) const;
    // The engine has no audio output: stop and stay stopped until the next load.
    void stopForMissingOutput(AudioBackend::FileId id, const QString &error);
    // Lets go of the files given to the engine and of any seek waiting on them.
    void forgetFiles();
    // The current item is over and no prepared file follows: advance by loading, or complete.
    void finishCurrentItem();
    void refreshNext();
    void setProcessingState(ProcessingState state);
    void setCurrentIndex(std::optional<int> index);
    void setDuration(std::optional<Duration> duration);
    [[nodiscard]] ProcessingState playingState() const;
    [[nodiscard]] bool fileActive() const;
    void emitPlaybackEvent();
    void emitPositionIfChanged();
    void updatePositionTimer();

    AudioBackend &m_backend;
    QList<PlayerSource> m_sequence;
    QList<int> m_shuffleOrder;
    std::optional<int> m_currentIndex;
    LoopMode m_loopMode = LoopMode::Off;
    bool m_shuffle = false;
    bool m_playing = false;
    double m_speed = 1.0;
    ProcessingState m_state = ProcessingState::Idle;
    std::optional<Duration> m_duration;
    Duration m_bufferedPosition{0};
    // Reported as the position from a seek or load until the engine has caught up with it.
    std::optional<Duration> m_seekTarget;

    std::optional<AudioBackend::FileId> m_currentFile;
    bool m_currentLoaded = false;
    // What the engine was told to start after the current file, and which item that is.
    std::optional<AudioBackend::FileId> m_nextFile;
    std::optional<int> m_engineNextIndex;
    // The current file finished and the engine is about to start the prepared one.
    bool m_awaitingTakeOver = false;
    // The last file found no audio output; play() waits for a new load.
    bool m_outputFailed = false;

    QPointer<AudioLoadWaiter> m_pendingLoad;
    AudioBackend::FileId m_pendingFile = 0;
    quint64 m_loadGeneration = 0;

    PlaybackEvent m_lastEvent;
    QTimer m_positionTimer;
    bool m_positionWatched = true;
    std::optional<qint64> m_lastEmittedPosition;
};

} // namespace calyra
