#pragma once

#include "core/json/json_value.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace calyra {

// A strict reading rule met a JSON value of the wrong kind: the record (and a list holding
// it) cannot be delivered. Not an API error; it travels unchanged to whoever shows the failure.
class JsonTypeError : public std::runtime_error
{
public:
    JsonTypeError(std::string_view field, std::string_view expected, JsonValue::Type found);

    [[nodiscard]] const std::string &field() const { return m_field; }
    [[nodiscard]] JsonValue::Type found() const { return m_found; }

    [[nodiscard]] static std::string_view kindName(JsonValue::Type type);

private:
    std::string m_field;
    JsonValue::Type m_found;
};

} // namespace calyra
