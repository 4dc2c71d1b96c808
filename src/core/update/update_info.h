#pragma once

#include <QString>

#include <optional>

namespace calyra {

// What the update store offers for this platform. When nothing is offered only `available`
// (false) is set; when a build is offered, `version`, `downloadUrl` and `sha256` are present.
struct UpdateInfo
{
    std::optional<QString> version;
    bool available = false;
    // Absolute: a relative address from the store is already resolved against its base.
    std::optional<QString> downloadUrl;
    std::optional<QString> fileName;
    std::optional<qint64> size;
    std::optional<QString> sha256;
    std::optional<QString> releaseNotes;

    friend bool operator==(const UpdateInfo &, const UpdateInfo &) = default;
};

} // namespace calyra
