#pragma once

namespace calyra {

enum class AuthRefreshResult {
    refreshed,   // a new pair was obtained and stored
    stillValid,  // the stored token is valid for more than the early-refresh margin
    invalid,     // no refresh token, refused by the server, or an answer without a usable token
    unavailable, // any other failure: unreachable, time-out, other status
};

} // namespace calyra
