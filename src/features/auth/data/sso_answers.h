#pragma once

#include "core/json/json_value.h"

#include <QString>

#include <optional>

namespace calyra {

// The start answer's authorisation address: "authorize_url", or "url" when that is absent or
// null; none unless it is a non-empty string.
[[nodiscard]] std::optional<QString> readAuthorizeUrl(const JsonValue &answer);

} // namespace calyra
