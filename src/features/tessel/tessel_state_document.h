#pragma once

#include "core/audio/media_item.h"
#include "core/audio/playback_state.h"
#include "core/json/json_value.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace calyra::tessel {

// This device's role in a session document: the "mode" (or, without one, "role") of the first
// participant marked "is_self", else the top-level "role"; only non-empty texts count.
[[nodiscard]] std::optional<QString> readMyRole(const JsonValue &session);

// The top-level "code", or without one the "code" of the "session" object; only a non-empty
// text counts. Throws JsonTypeError when it has to look into a "session" that is not an object.
[[nodiscard]] std::optional<QString> readSessionCode(const JsonValue &session);

// The playback a session document asks its followers for.
struct RemotePlayback
{
    // Non-blank texts of the queue, untrimmed, in order.
    QStringList queueIds;
    // Each is set only when the document holds a value of the expected type.
    std::optional<QString> trackId;
    std::optional<bool> isPlaying;
    std::optional<double> positionSeconds;
    std::optional<QString> repeat;
    std::optional<bool> shuffle;
    // Tells one remote playback from another; the position is not part of it.
    QString signature;
};

// Reads "playback" and "queue" at the top level or inside "state". Throws JsonTypeError when
// "state" is present but not an object.
[[nodiscard]] RemotePlayback readRemotePlayback(const JsonValue &session);

// "one" repeats one, "group" and "all" repeat all, anything else repeats nothing.
[[nodiscard]] RepeatMode repeatModeFromText(const QString &text);
[[nodiscard]] QString repeatModeText(RepeatMode mode);

// The whole seconds of `seconds`, truncated; below zero gives zero, and huge values are capped.
[[nodiscard]] qint64 wholeSeconds(double seconds);

// The state document this device pushes, as compact JSON with its keys in documented order.
[[nodiscard]] QByteArray buildTesselState(const std::optional<MediaItem> &mediaItem, const PlaybackState &playbackState,
                                          const QList<MediaItem> &queue, const std::optional<QString> &role);

} // namespace calyra::tessel
