#pragma once

#include "core/models/track.h"

#include <concepts>

namespace calyra::test {

// A track whose title is its id in capitals, by "Artist", one second long; `adjust` sets the
// fields a test is about.
template<std::invocable<Track::Fields &> Adjust>
[[nodiscard]] Track makeTrack(const QString &id, Adjust &&adjust)
{
    Track::Fields fields;
    fields.id = id;
    fields.title = id.toUpper();
    fields.artist = QStringLiteral("Artist");
    fields.durationMs = 1000;
    adjust(fields);
    return Track(fields);
}

[[nodiscard]] inline Track makeTrack(const QString &id)
{
    return makeTrack(id, [](Track::Fields &) {});
}

} // namespace calyra::test
