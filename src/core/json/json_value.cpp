/*
 * Implements JsonValue on simdjson's DOM. Parsing fills a document held by a shared pointer, and
 * every value taken from it keeps that pointer so its element stays valid. Parsing goes through
 * parseInto(), which uses a per-thread parser for small input and a short-lived one for large
 * input. Conversion from Qt JSON writes text with writeQJson() and parses it back, while
 * conversion to Qt JSON walks the tree recursively; equality of arrays and objects relies on that
 * second path. Readers take a fallback and return it when the element's type does not fit.
 */
#include "core/json/json_value.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVariant>

#include <cmath>

namespace calyra {

// Owns the parsed tree. Elements handed out by JsonValue point into it, so it must outlive them.
struct JsonValue::Document
{
    simdjson::dom::document doc;
};

namespace {

simdjson::dom::parser &threadParser()
{
    // One parser per thread: parse_into_document leaves the result in its own document,
    // so the parser's scratch buffers can be reused by the next answer.
    thread_local simdjson::dom::parser parser;
    return parser;
}

} // namespace

namespace {

// Above this size a parser of its own is used and freed afterwards, so a thread does not keep
// scratch buffers sized for the largest answer it ever saw.
constexpr qsizetype kLargeDocument = 1024 * 1024;

// When the input is not padded, simdjson is asked to copy it into a padded buffer first. The
// engaged optional only marks success; its Type value is not used.
std::optional<JsonValue::Type> parseInto(simdjson::dom::document &doc, simdjson::dom::element &root, const char *data,
                                         qsizetype size, bool padded)
{
    const auto run = [&](simdjson::dom::parser &parser) {
        return parser
            .parse_into_document(doc, reinterpret_cast<const uint8_t *>(data), static_cast<size_t>(size), !padded)
            .get(root);
    };
    simdjson::error_code error;
    // The local parser starts at exactly 1048576 bytes.
    if (size >= kLargeDocument) {
        simdjson::dom::parser parser;
        error = run(parser);
    } else {
        error = run(threadParser());
    }
    if (error)
        return std::nullopt;
    return JsonValue::Type::Undefined;
}

} // namespace

namespace {

void writeQuoted(QByteArray &out, const QString &text)
{
    static constexpr char hex[] = "0123456789abcdef";
    out.append('"');
    for (const char c : text.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.append('\\').append(c);
        } else if (byte < 0x20) {
            out.append("\\u00").append(hex[byte >> 4]).append(hex[byte & 0xf]);
        } else {
            out.append(c);
        }
    }
    out.append('"');
}

// QJsonDocument writes a whole double beyond 64 bits as plain digits (2^64 as 18446744073709552000),
// which simdjson refuses. Here a double always keeps a point or an exponent.
void writeQJson(QByteArray &out, const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        out.append(value.toBool() ? "true" : "false");
        return;
    case QJsonValue::Double: {
        // An integer held by the QJsonValue comes out of toVariant() as a non-double and is
        // written as plain digits.
        const QVariant number = value.toVariant();
        if (number.typeId() != QMetaType::Double) {
            out.append(QByteArray::number(number.toLongLong()));
            return;
        }
        const double d = value.toDouble();
        // Infinity and NaN have no JSON form, so they become null.
        if (!std::isfinite(d)) {
            out.append("null");
            return;
        }
        const QByteArray text = QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
        out.append(text);
        // 3.0 prints as "3" and becomes "3.0"; "2.5" and "1e+20" already carry a point or an
        // exponent and are left alone.
        if (!text.contains('.') && !text.contains('e'))
            out.append(".0");
        return;
    }
    case QJsonValue::String:
        writeQuoted(out, value.toString());
        return;
    case QJsonValue::Array: {
        out.append('[');
        bool first = true;
        for (const QJsonValue element : value.toArray()) {
            if (!first)
                out.append(',');
            first = false;
            writeQJson(out, element);
        }
        out.append(']');
        return;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        out.append('{');
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it != object.begin())
                out.append(',');
            writeQuoted(out, it.key());
            out.append(':');
            writeQJson(out, it.value());
        }
        out.append('}');
        return;
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    // Reached for Null, Undefined and any type not handled above, all of which write null.
    out.append("null");
}

} // namespace

std::optional<JsonValue> JsonValue::tryParse(QByteArrayView bytes)
{
    // A view says nothing about spare capacity, so it is always treated as unpadded and simdjson
    // copies it.
    auto document = std::make_shared<Document>();
    simdjson::dom::element root;
    if (!parseInto(document->doc, root, bytes.data(), bytes.size(), false))
        return std::nullopt;
    return JsonValue(std::move(document), root);
}

std::optional<JsonValue> JsonValue::tryParse(const QByteArray &bytes)
{
    // With the padding simdjson reads past the end already allocated, the input is not copied.
    const bool padded = bytes.capacity() - bytes.size() >= paddingBytes;
    auto document = std::make_shared<Document>();
    simdjson::dom::element root;
    if (!parseInto(document->doc, root, bytes.constData(), bytes.size(), padded))
        return std::nullopt;
    return JsonValue(std::move(document), root);
}

JsonValue JsonValue::parse(QByteArrayView bytes)
{
    // Same as tryParse, except that failure throws JsonParseError.
    auto value = tryParse(bytes);
    if (!value)
        throw JsonParseError("invalid JSON");
    return *value;
}

JsonValue JsonValue::fromString(const QString &text)
{
    return fromQJson(QJsonValue(text));
}

JsonValue JsonValue::fromQJson(const QJsonValue &value)
{
    // An undefined value gives a default JsonValue, which has no document and reads as Undefined.
    if (value.isUndefined())
        return {};
    // Unwrapped: a wrapper would take one of the levels of nesting simdjson allows.
    QByteArray json;
    writeQJson(json, value);
    // The written text is parsed again, so nesting deeper than simdjson accepts throws
    // JsonParseError here.
    return parse(json);
}

JsonValue::Type JsonValue::type() const
{
    // Only a default-constructed value lacks a document, so it reads as Undefined.
    if (!m_document)
        return Type::Undefined;
    switch (m_element.type()) {
    case simdjson::dom::element_type::NULL_VALUE:
        return Type::Null;
    case simdjson::dom::element_type::BOOL:
        return Type::Bool;
    case simdjson::dom::element_type::INT64:
        return Type::Int;
    case simdjson::dom::element_type::UINT64: // beyond qint64: no reader needs it as an integer
    case simdjson::dom::element_type::DOUBLE:
        return Type::Double;
    case simdjson::dom::element_type::STRING:
        return Type::String;
    case simdjson::dom::element_type::ARRAY:
        return Type::Array;
    case simdjson::dom::element_type::OBJECT:
        return Type::Object;
    }
    return Type::Undefined;
}

bool JsonValue::isNullish() const
{
    const Type t = type();
    return t == Type::Undefined || t == Type::Null;
}

bool JsonValue::isNumber() const
{
    const Type t = type();
    return t == Type::Int || t == Type::Double;
}

bool JsonValue::toBool(bool fallback) const
{
    // The value_unsafe() reads here and below rely on the type check made just before each one.
    return isBool() ? bool(m_element.get_bool().value_unsafe()) : fallback;
}

qint64 JsonValue::toInt(qint64 fallback) const
{
    return isInt() ? m_element.get_int64().value_unsafe() : fallback;
}

double JsonValue::toDouble(double fallback) const
{
    switch (type()) {
    case Type::Int:
        return static_cast<double>(m_element.get_int64().value_unsafe());
    case Type::Double:
        // Elements beyond qint64 are read as unsigned before the conversion to double.
        if (m_element.is_uint64())
            return static_cast<double>(m_element.get_uint64().value_unsafe());
        return m_element.get_double().value_unsafe();
    default:
        return fallback;
    }
}

std::string_view JsonValue::stringView() const
{
    return isString() ? m_element.get_string().value_unsafe() : std::string_view{};
}

QString JsonValue::toString(const QString &fallback) const
{
    // A string is decoded from its UTF-8 bytes on every call.
    if (!isString())
        return fallback;
    const auto view = stringView();
    return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
}

bool JsonValue::contains(std::string_view key) const
{
    // A member that is present but holds null is Null, not Undefined, so it still counts as
    // contained.
    return !(*this)[key].isUndefined();
}

JsonValue JsonValue::operator[](std::string_view key) const
{
    // Non-objects and missing keys both give a default, Undefined value; a found child shares this
    // value's document.
    if (!isObject())
        return {};
    simdjson::dom::element child;
    if (m_element.get_object().value_unsafe().at_key(key).get(child))
        return {};
    return JsonValue(m_document, child);
}

qsizetype JsonValue::size() const
{
    switch (type()) {
    case Type::Array:
        return static_cast<qsizetype>(m_element.get_array().value_unsafe().size());
    case Type::Object:
        return static_cast<qsizetype>(m_element.get_object().value_unsafe().size());
    default:
        return 0;
    }
}

JsonValue::ArrayRange JsonValue::elements() const
{
    // A non-array gives a default range whose begin and end are both default iterators, so a loop
    // over it runs zero times.
    if (!isArray())
        return {};
    return ArrayRange(m_document, m_element.get_array().value_unsafe());
}

JsonValue::ArrayIterator JsonValue::ArrayRange::begin() const
{
    return ArrayIterator(m_document, m_valid ? m_array.begin() : simdjson::dom::array::iterator{});
}

JsonValue::ArrayIterator JsonValue::ArrayRange::end() const
{
    return ArrayIterator(m_document, m_valid ? m_array.end() : simdjson::dom::array::iterator{});
}

QByteArray JsonValue::toJson() const
{
    if (isUndefined())
        return {};
    // minify() writes this element's whole subtree as compact text.
    const std::string text = simdjson::minify(m_element);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

QJsonValue JsonValue::toQJson() const
{
    switch (type()) {
    case Type::Undefined:
        return QJsonValue(QJsonValue::Undefined);
    case Type::Null:
        return QJsonValue(QJsonValue::Null);
    case Type::Bool:
        return toBool();
    case Type::Int:
        return toInt();
    case Type::Double:
        return toDouble();
    case Type::String:
        return toString();
    case Type::Array: {
        // Built from the tree, not through Qt's parser: that one stops at a lower depth.
        QJsonArray array;
        for (const JsonValue &element : elements())
            array.append(element.toQJson());
        return array;
    }
    case Type::Object: {
        QJsonObject object;
        forEachMember([&object](std::string_view key, const JsonValue &member) {
            const QString name = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
            // The first of repeated names, as lookup finds it.
            if (!object.contains(name))
                object.insert(name, member.toQJson());
        });
        return object;
    }
    }
    return {};
}

bool operator==(const JsonValue &a, const JsonValue &b)
{
    // Types must match first, so 1 and 1.0 differ. Arrays and objects compare through their
    // QJsonValue forms, in which a repeated object name keeps only its first value.
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case JsonValue::Type::Undefined:
    case JsonValue::Type::Null:
        return true;
    case JsonValue::Type::Bool:
        return a.toBool() == b.toBool();
    case JsonValue::Type::Int:
        return a.toInt() == b.toInt();
    case JsonValue::Type::Double:
        return a.toDouble() == b.toDouble();
    case JsonValue::Type::String:
        return a.stringView() == b.stringView();
    case JsonValue::Type::Array:
    case JsonValue::Type::Object:
        return a.toQJson() == b.toQJson();
    }
    return false;
}

} // namespace calyra
