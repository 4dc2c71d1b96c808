#pragma once

#include "core/models/album.h"
#include "core/models/track.h"

#include <QList>
#include <QString>

namespace calyra {

// The album page's line under the artist: "<count> pistes • <duration>". The count is the
// number of tracks the detail carries, or the album's own count when it carries none; the word
// stays plural for any count.
[[nodiscard]] QString albumSummary(const Album &album);

// A copy of `tracks` in random order, from a fresh, unseeded random source each time. The list
// it came from keeps its order.
[[nodiscard]] QList<Track> shuffledCopy(QList<Track> tracks);

} // namespace calyra
