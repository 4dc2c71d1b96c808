#pragma once

#include <QString>

#include <exception>

namespace calyra {

// The French text the error presenter shows for a failure. The one place where the API error
// kinds become user-visible words; any other failure shows its own text form.
[[nodiscard]] QString errorMessage(const std::exception_ptr &error);

// The API error kind found in a failure, for screens that lay out by kind: "server",
// "unauthorized", "notFound", "network", "networkTimeout", "unknown", or empty without a kind.
[[nodiscard]] QString errorKindName(const std::exception_ptr &error);

} // namespace calyra
