#pragma once

#include <QString>

#include <optional>

namespace calyra {

// Where an artwork loads its picture from: `coverFile` when present, even empty (it then names
// no picture and the placeholder stays), else `coverUrl` when present; nothing when neither is,
// or when the reference is not a valid address. `serverUrl` is the server address as stored; the
// cover is addressed on the base the API calls use, so a server stored without a scheme works.
[[nodiscard]] std::optional<QString> coverAddress(const QString &serverUrl, const std::optional<QString> &coverFile,
                                                  const std::optional<QString> &coverUrl);

} // namespace calyra
