#pragma once

#include <QLatin1StringView>

#include <array>

// Every key of the preference store. Only the settings store uses them.
namespace calyra::keys {

inline constexpr QLatin1StringView serverUrl{"server_url"};
inline constexpr QLatin1StringView authToken{"auth_token"};
inline constexpr QLatin1StringView refreshToken{"refresh_token"};
inline constexpr QLatin1StringView tokenExpiresAt{"token_expires_at"};
// Not secret: the origin (scheme, host, port) of the server that issued the two tokens.
inline constexpr QLatin1StringView tokenOrigin{"token_origin"};
inline constexpr QLatin1StringView themeMode{"theme_mode"};
inline constexpr QLatin1StringView themeJson{"theme_json"};
inline constexpr QLatin1StringView tesselSessionId{"tessel_session_id"};
inline constexpr QLatin1StringView tesselDeviceId{"tessel_device_id"};
inline constexpr QLatin1StringView castLastDevice{"cast_last_device"};

// Credentials: kept in the secret store, never in the plain file.
inline constexpr std::array secretKeys{authToken, refreshToken};

} // namespace calyra::keys
