/*
 * Implements the shared reading rules: key fallback, lenient conversion to text, strict string and
 * number reads that throw JsonTypeError on the wrong kind, and saturating double-to-integer
 * conversion. Null and missing values are treated alike throughout.
 */
#include "core/models/json_field_rules.h"

#include <cmath>
#include <limits>

namespace calyra::json_rules {

JsonValue firstNonNull(const JsonValue &object, std::initializer_list<std::string_view> keys)
{
    for (const std::string_view key : keys) {
        JsonValue value = object[key];
        // A null under an earlier key falls through to the next key. Any other kind, even an empty
        // string, stops the search.
        if (!value.isNullish())
            return value;
    }
    return {};
}

QString convertedToText(const JsonValue &value)
{
    if (value.isNullish())
        return {};
    if (value.isString())
        return value.toString();
    // Non-strings become their JSON text; for example, 42 gives "42" and true gives "true".
    return QString::fromUtf8(value.toJson());
}

std::optional<QString> strictText(const JsonValue &value, std::string_view field)
{
    if (value.isNullish())
        return std::nullopt;
    if (!value.isString())
        throw JsonTypeError(field, "a string or null", value.type());
    return value.toString();
}

qint64 integerPart(const JsonValue &value, std::string_view field, qint64 fallback)
{
    switch (value.type()) {
    case JsonValue::Type::Undefined:
    case JsonValue::Type::Null:
        return fallback;
    case JsonValue::Type::Int:
        return value.toInt();
    case JsonValue::Type::Double:
        // Doubles truncate towards zero, so 1500.9 gives 1500 and -2.7 gives -2. Booleans,
        // strings, lists and objects reach the throwing default.
        return saturatingInteger(value.toDouble());
    default:
        throw JsonTypeError(field, "a number or null", value.type());
    }
}

qint64 saturatingInteger(double value)
{
    // 2^63 is exactly representable; anything at or beyond it would overflow the cast.
    constexpr double limit = 9223372036854775808.0;
    // NaN has no integer value and maps to 0.
    if (std::isnan(value))
        return 0;
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    // Values below -2^63 would overflow the cast, so they clamp to the qint64 minimum, which is
    // -2^63 itself.
    if (value <= -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value);
}

} // namespace calyra::json_rules
