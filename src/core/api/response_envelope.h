#pragma once

#include "core/json/json_value.h"

#include <QString>

#include <optional>

namespace calyra {

// The application API's answer envelope: {"ok": true, "data": …} or {"ok": false, "error": …,
// "feature": …}. Anything but an object is not an envelope and is delivered as it is.
struct ResponseEnvelope
{
    // Only a JSON true counts.
    bool ok = false;
    // "data" when present, else the whole body.
    JsonValue data;
    // For a refused answer: its "error" text ("unknown_error" without one) and "feature" text.
    QString error;
    std::optional<QString> feature;

    // Absent when `body` is not an object.
    [[nodiscard]] static std::optional<ResponseEnvelope> read(const JsonValue &body);
};

} // namespace calyra
