#pragma once

#include "core/cast/cast_frame.h"

#include <QByteArray>

namespace calyra {

// The frame on the wire: 4-byte big-endian length, then the serialised message. Empty when the
// body would exceed the cap, which the device would refuse.
[[nodiscard]] QByteArray encodeCastFrame(const CastFrame &frame);

} // namespace calyra
