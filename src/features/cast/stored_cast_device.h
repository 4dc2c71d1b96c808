#pragma once

#include "core/cast/cast_device.h"

#include <QString>

#include <optional>

namespace calyra {

// The remembered device as stored in the settings: the JSON text of
// {"id", "name", "protocol", "address", "port", "metadata"}.
[[nodiscard]] QString storedCastDeviceJson(const CastDevice &device);

// None for an empty text and for anything that does not read as such an object (bad JSON, a
// field of the wrong type, an address that is no IP address, a port outside 1–65535).
[[nodiscard]] std::optional<CastDevice> readStoredCastDevice(const QString &text);

} // namespace calyra
