#pragma once

#include <QString>

namespace calyra {

// The shared client's base address: trimmed, the default server URL when empty, "https://"
// added when there is no http(s) scheme; a trailing slash stays.
[[nodiscard]] QString normalizeBaseUrl(const QString &url);

} // namespace calyra
