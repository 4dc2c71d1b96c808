#pragma once

#include <QString>

#include <chrono>

namespace calyra {

// "m:ss": whole minutes (unpadded, no hours field) and whole seconds. A negative
// length has no sensible reading as a track time, so it shows as "0:00".
[[nodiscard]] QString formatMs(qint64 milliseconds);
[[nodiscard]] QString formatDuration(std::chrono::milliseconds duration);

} // namespace calyra
