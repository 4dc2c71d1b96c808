#pragma once

#include <QString>

#include <optional>

namespace calyra {

inline constexpr char updateFallbackFileName[] = "calyra-update";

// A name that cannot leave the download folder: only ASCII letters, digits, "_", "." and "-",
// never "..", never a device name of Windows; the fallback when nothing usable is given.
[[nodiscard]] QString updateFileName(const std::optional<QString> &suggested);

// The announced SHA-256 in the form the computed one is written in (64 lower-case hexadecimal
// digits), or none when the store's text is not a digest.
[[nodiscard]] std::optional<QString> normalizedSha256(const std::optional<QString> &announced);

} // namespace calyra
