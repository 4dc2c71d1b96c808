/*
 * Parses the auth server's token answer into an access token, an optional refresh token and a
 * lifetime in seconds. The lifetime may arrive as an integer, a fractional number or numeric text;
 * any other value leaves it to the default.
 */
#include "core/session/auth_session_tokens.h"

#include <cmath>
#include <limits>

namespace calyra {

namespace {

std::optional<qint64> readLifetime(const JsonValue &value)
{
    if (value.isNullish())
        return std::nullopt;
    if (value.isInt())
        return value.toInt();
    if (value.isNumber()) {
        // Fractions are cut toward zero: 899.7 gives 899 and -0.5 gives 0.
        const double number = std::trunc(value.toDouble());
        if (std::isnan(number))
            return std::nullopt;
        // Converting a double outside the 64-bit range is undefined: such a lifetime saturates.
        constexpr double limit = 9223372036854775808.0; // 2^63
        if (number >= limit)
            return std::numeric_limits<qint64>::max();
        if (number < -limit)
            return std::numeric_limits<qint64>::min();
        return static_cast<qint64>(number);
    }
    // Any other value is read through its text form.
    const QString text = value.isString() ? value.toString() : QString::fromUtf8(value.toJson());
    bool ok = false;
    const qint64 parsed = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional(parsed) : std::nullopt;
}

} // namespace

std::optional<AuthSessionTokens> AuthSessionTokens::fromJson(const JsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const JsonValue access = value["access_token"];
    if (!access.isString() || access.toString().trimmed().isEmpty())
        return std::nullopt;

    AuthSessionTokens tokens;
    tokens.accessToken = access.toString();
    const JsonValue refresh = value["refresh_token"];
    if (refresh.isString() && !refresh.toString().isEmpty())
        tokens.refreshToken = refresh.toString();
    const auto lifetime = readLifetime(value["expires_in"]);
    // A missing, unreadable, zero or negative lifetime falls back to 900 seconds.
    tokens.expiresIn = lifetime && *lifetime >= 1 ? *lifetime : defaultLifetimeSeconds;
    return tokens;
}

} // namespace calyra
