#pragma once

#include <QString>

namespace calyra {

// True when the server URL points at the build's development host, "localhost" or
// "127.0.0.1" (hosts compared in lower case; "https://" assumed when no scheme is given).
[[nodiscard]] bool isDevServer(const QString &serverUrl);

} // namespace calyra
