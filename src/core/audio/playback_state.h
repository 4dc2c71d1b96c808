/*
 * Defines the playback vocabulary shared by the audio side and the media session: processing,
 * repeat, shuffle and loop enums, the media actions with their labelled controls, and the
 * PlaybackState value. The enums are registered with Qt's meta-object system so their names can be
 * read at run time. PlaybackState exposes selected fields as Q_GADGET properties, and its
 * defaulted equality lets a new state be compared with the last one published.
 */
#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <optional>

namespace calyra {

// Gives the namespace a meta-object; the Q_ENUM_NS registrations below need it.
Q_NAMESPACE

enum class ProcessingState { Idle, Loading, Buffering, Ready, Completed };
Q_ENUM_NS(ProcessingState)

enum class RepeatMode { None, One, Group, All };
Q_ENUM_NS(RepeatMode)

enum class ShuffleMode { None, Group, All };
Q_ENUM_NS(ShuffleMode)

// The audio player's own repeat setting; RepeatMode is the media-session view of it.
enum class LoopMode { Off, One, All };
Q_ENUM_NS(LoopMode)

enum class MediaAction { SkipToPrevious, Play, Pause, SkipToNext, Stop, Seek, SeekForward, SeekBackward };
Q_ENUM_NS(MediaAction)

[[nodiscard]] constexpr size_t qHash(MediaAction action, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(action), seed);
}

struct MediaControl
{
    MediaAction action;
    QString label;

    // Two controls are equal only when both the action and the label match.
    friend bool operator==(const MediaControl &, const MediaControl &) = default;
};

// The media-session state the handler publishes; replaced whole on every change.
struct PlaybackState
{
    Q_GADGET
    Q_PROPERTY(calyra::ProcessingState processingState MEMBER processingState)
    Q_PROPERTY(bool playing MEMBER playing)
    Q_PROPERTY(calyra::RepeatMode repeatMode MEMBER repeatMode)
    Q_PROPERTY(calyra::ShuffleMode shuffleMode MEMBER shuffleMode)
    Q_PROPERTY(qint64 positionMs READ positionMs)
    Q_PROPERTY(int queueIndex READ queueIndexOrMinusOne)

public:
    ProcessingState processingState = ProcessingState::Idle;
    bool playing = false;
    QList<MediaControl> controls;
    QSet<MediaAction> systemActions;
    QList<int> compactActionIndices;
    RepeatMode repeatMode = RepeatMode::None;
    ShuffleMode shuffleMode = ShuffleMode::None;
    std::chrono::milliseconds updatePosition{0};
    std::chrono::milliseconds bufferedPosition{0};
    double speed = 1.0;
    std::optional<int> queueIndex;

    // Backs the positionMs property, since the property system reads a plain count rather than a
    // std::chrono duration.
    [[nodiscard]] qint64 positionMs() const { return updatePosition.count(); }
    // The property cannot carry an optional, so an absent index reads as -1; an index of 3 reads
    // as 3.
    [[nodiscard]] int queueIndexOrMinusOne() const { return queueIndex.value_or(-1); }

    // Compares every member, including the control list, the action set and the index list, so any
    // single difference makes two states unequal.
    friend bool operator==(const PlaybackState &, const PlaybackState &) = default;
};

} // namespace calyra
