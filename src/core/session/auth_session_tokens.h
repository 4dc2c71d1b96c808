#pragma once

#include "core/json/json_value.h"

#include <QString>

#include <optional>

namespace calyra {

struct AuthSessionTokens
{
    static constexpr qint64 defaultLifetimeSeconds = 900;

    QString accessToken;
    std::optional<QString> refreshToken;
    qint64 expiresIn = defaultLifetimeSeconds;

    // None unless the value is an object with a non-blank "access_token" string.
    static std::optional<AuthSessionTokens> fromJson(const JsonValue &value);

    friend bool operator==(const AuthSessionTokens &, const AuthSessionTokens &) = default;
};

} // namespace calyra
