#pragma once

#include <QString>

#include <chrono>

namespace calyra {

// "m:ss": whole minutes (unpadded, no hours field) and whole seconds. A negative
// length has no sensible reading as a track time, so it shows as "0:00".
[[nodiscard]] QString formatMs(qint64 milliseconds);
[[nodiscard]] QString formatDuration(std::chrono::milliseconds duration);
// A position in a track: "m:ss" under an hour, "h:mm:ss" from one hour on; negative as "0:00".
[[nodiscard]] QString formatPlaybackTime(qint64 milliseconds);

} // namespace calyra
