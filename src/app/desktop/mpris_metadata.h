#pragma once

#include "core/audio/media_item.h"
#include "core/audio/playback_state.h"

#include <QDBusObjectPath>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace calyra::mpris {

// The path MPRIS reserves for "no track".
inline constexpr char noTrackPath[] = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

// A valid object path for any track id, one path per id: characters outside [A-Za-z0-9] are
// written as _XX (their UTF-8 bytes in hex), so "_" itself can never collide. No id: NoTrack.
[[nodiscard]] QDBusObjectPath trackPath(const QString &trackId);

// The Metadata map of `item`. `lengthMs` 0 leaves mpris:length out; `coverFile` is a local file
// (the desktop cannot send our token), empty leaves mpris:artUrl out.
[[nodiscard]] QVariantMap metadata(const std::optional<MediaItem> &item, qint64 lengthMs, const QString &coverFile);

// LoopStatus: "None", "Track", "Playlist". Group plays the queue round like all.
[[nodiscard]] QString loopStatus(RepeatMode mode);
// None for a value outside the three LoopStatus names.
[[nodiscard]] std::optional<RepeatMode> repeatModeOf(const QString &loopStatus);

} // namespace calyra::mpris
