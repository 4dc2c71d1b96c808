#pragma once

#include "core/json/json_value.h"
#include "core/models/json_type_error.h"

#include <QList>
#include <QString>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

// The reading rules shared by the record readers. A JSON null counts as missing everywhere.
namespace calyra::json_rules {

// The value under the first key whose value is not null; Undefined when there is none.
// Later keys are not looked at even when the value found turns out to be unusable.
[[nodiscard]] JsonValue firstNonNull(const JsonValue &object, std::initializer_list<std::string_view> keys);

// Any non-null value as text: strings as they are, everything else as its compact JSON text.
[[nodiscard]] QString convertedToText(const JsonValue &value);

// A string, or absent for null; any other kind throws JsonTypeError.
[[nodiscard]] std::optional<QString> strictText(const JsonValue &value, std::string_view field);

// A number truncated towards zero, or `fallback` for null; any other kind throws JsonTypeError.
[[nodiscard]] qint64 integerPart(const JsonValue &value, std::string_view field, qint64 fallback = 0);

// Truncates towards zero, saturating at the ends of the qint64 range.
[[nodiscard]] qint64 saturatingInteger(double value);

// A list whose every element must be an object; anything else fails the whole list.
template<typename Record, typename Read>
[[nodiscard]] QList<Record> readObjectList(const JsonValue &list, std::string_view what, Read read)
{
    if (!list.isArray())
        throw JsonTypeError(what, "a list", list.type());
    QList<Record> records;
    records.reserve(list.size());
    qsizetype index = 0;
    for (const JsonValue &element : list.elements()) {
        if (!element.isObject())
            throw JsonTypeError(std::string(what) + '[' + std::to_string(index) + ']', "an object", element.type());
        records.append(read(element));
        ++index;
    }
    return records;
}

} // namespace calyra::json_rules
