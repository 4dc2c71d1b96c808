#pragma once

#include "core/json/json_value.h"
#include "core/update/update_check_exception.h"
#include "core/update/update_info.h"

#include <QString>

namespace calyra {

// What an answer's "data" object offers. A relative download address is resolved against
// `storeBaseUrl`. Throws UpdateCheckException when a build is offered without its version,
// address or digest.
[[nodiscard]] UpdateInfo readUpdateAnswer(const JsonValue &payload, const QString &storeBaseUrl);

// The failure a refused check reports, from the store's "error" object when the body has one.
[[nodiscard]] UpdateCheckException readStoreError(const JsonValue &body);

} // namespace calyra
