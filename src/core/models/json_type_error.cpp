/*
 * Builds the message of a JsonTypeError as "<field>: expected <expected>, found <kind>". It also
 * keeps the field and the found kind for callers that need them separately.
 */
#include "core/models/json_type_error.h"

namespace calyra {

namespace {

std::string describe(std::string_view field, std::string_view expected, JsonValue::Type found)
{
    std::string message;
    // The 40 extra bytes cover the 19 fixed characters plus the longest kind name of 16, so
    // appending never regrows the string.
    message.reserve(field.size() + expected.size() + 40);
    message.append(field).append(": expected ").append(expected).append(", found ");
    message.append(JsonTypeError::kindName(found));
    return message;
}

} // namespace

JsonTypeError::JsonTypeError(std::string_view field, std::string_view expected, JsonValue::Type found)
    : std::runtime_error(describe(field, expected, found))
    , m_field(field)
    , m_found(found)
{
}

std::string_view JsonTypeError::kindName(JsonValue::Type type)
{
    switch (type) {
    case JsonValue::Type::Undefined:
        return "nothing";
    case JsonValue::Type::Null:
        return "null";
    case JsonValue::Type::Bool:
        return "a boolean";
    case JsonValue::Type::Int:
    // Int and Double share one name, so messages never distinguish integer from fractional
    // numbers.
    case JsonValue::Type::Double:
        return "a number";
    case JsonValue::Type::String:
        return "a string";
    case JsonValue::Type::Array:
        return "a list";
    case JsonValue::Type::Object:
        return "an object";
    }
    // Reached only for a Type value outside the listed enumerators.
    return "an unknown value";
}

} // namespace calyra
