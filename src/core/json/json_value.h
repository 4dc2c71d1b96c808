#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <simdjson.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace calyra {

class JsonParseError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// An immutable view of one element of a parsed JSON document. Copies share the document,
// so taking a member (the envelope's "data", one track of a list) copies nothing.
// A missing member or index gives an Undefined value rather than an error.
class JsonValue
{
public:
    enum class Type { Undefined, Null, Bool, Int, Double, String, Array, Object };

    JsonValue() = default;

    static JsonValue parse(QByteArrayView bytes); // throws JsonParseError
    static std::optional<JsonValue> tryParse(QByteArrayView bytes);
    // Parses in place when `bytes` has spare capacity for simdjson's padding (see paddingBytes).
    static std::optional<JsonValue> tryParse(const QByteArray &bytes);
    static constexpr qsizetype paddingBytes = simdjson::SIMDJSON_PADDING;
    static JsonValue fromString(const QString &text);
    static JsonValue fromQJson(const QJsonValue &value);

    [[nodiscard]] Type type() const;
    [[nodiscard]] bool isUndefined() const { return type() == Type::Undefined; }
    [[nodiscard]] bool isNull() const { return type() == Type::Null; }
    // Absent or null: the readers treat both as "no value".
    [[nodiscard]] bool isNullish() const;
    [[nodiscard]] bool isBool() const { return type() == Type::Bool; }
    [[nodiscard]] bool isInt() const { return type() == Type::Int; }
    [[nodiscard]] bool isDouble() const { return type() == Type::Double; }
    [[nodiscard]] bool isNumber() const;
    [[nodiscard]] bool isString() const { return type() == Type::String; }
    [[nodiscard]] bool isArray() const { return type() == Type::Array; }
    [[nodiscard]] bool isObject() const { return type() == Type::Object; }

    [[nodiscard]] bool toBool(bool fallback = false) const;
    [[nodiscard]] qint64 toInt(qint64 fallback = 0) const;              // Int only
    [[nodiscard]] double toDouble(double fallback = 0) const;           // Int or Double
    [[nodiscard]] QString toString(const QString &fallback = {}) const; // String only
    [[nodiscard]] std::string_view stringView() const;                  // String only, else empty

    [[nodiscard]] bool contains(std::string_view key) const;
    [[nodiscard]] JsonValue operator[](std::string_view key) const;
    [[nodiscard]] JsonValue value(std::string_view key) const { return (*this)[key]; }
    // Array element or object member count; 0 for anything else.
    [[nodiscard]] qsizetype size() const;

    // Iteration over an array's elements (empty for anything else).
    class ArrayIterator;
    class ArrayRange;
    [[nodiscard]] ArrayRange elements() const;

    // Iteration over an object's members, in document order.
    template<typename Fn>
    void forEachMember(Fn &&fn) const
    {
        // Held by name: iterating the temporary result of get_object() reads freed memory.
        simdjson::dom::object object;
        if (!isObject() || m_element.get_object().get(object) != simdjson::SUCCESS)
            return;
        for (auto field : object) {
            fn(field.key, JsonValue(m_document, field.value));
        }
    }

    // Compact JSON text of this element; empty for an "undefined" value, which has no text.
    [[nodiscard]] QByteArray toJson() const;
    // Slow path for writing and tests; never used on large answers.
    [[nodiscard]] QJsonValue toQJson() const;

    // Structural equality.
    friend bool operator==(const JsonValue &a, const JsonValue &b);

private:
    struct Document;
    JsonValue(std::shared_ptr<const Document> document, simdjson::dom::element element)
        : m_document(std::move(document))
        , m_element(element)
    {
    }

    std::shared_ptr<const Document> m_document;
    simdjson::dom::element m_element;
};

class JsonValue::ArrayIterator
{
public:
    ArrayIterator(std::shared_ptr<const Document> document, simdjson::dom::array::iterator it)
        : m_document(std::move(document))
        , m_it(it)
    {
    }
    JsonValue operator*() const { return JsonValue(m_document, *m_it); }
    ArrayIterator &operator++()
    {
        ++m_it;
        return *this;
    }
    bool operator!=(const ArrayIterator &other) const { return m_it != other.m_it; }

private:
    std::shared_ptr<const Document> m_document;
    simdjson::dom::array::iterator m_it;
};

class JsonValue::ArrayRange
{
public:
    ArrayRange() = default;
    ArrayRange(std::shared_ptr<const Document> document, simdjson::dom::array array)
        : m_document(std::move(document))
        , m_array(array)
        , m_valid(true)
    {
    }
    [[nodiscard]] ArrayIterator begin() const;
    [[nodiscard]] ArrayIterator end() const;

private:
    std::shared_ptr<const Document> m_document;
    simdjson::dom::array m_array;
    bool m_valid = false;
};

} // namespace calyra
