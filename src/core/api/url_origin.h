#pragma once

#include <QString>
#include <QUrl>

namespace calyra {

// "scheme://host:port" with the scheme's default port written out, so two addresses of one
// server compare equal however they were typed; empty for anything that is not http(s) with a
// host.
[[nodiscard]] QString originOf(const QUrl &url);

// The origin of a server address as the shared client uses it (see normalizeBaseUrl).
[[nodiscard]] QString serverOrigin(const QString &serverUrl);

} // namespace calyra
