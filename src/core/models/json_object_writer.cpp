/*
 * Builds a JSON object as bytes one member at a time. The constructor opens the brace, and each
 * member call writes a comma when needed, the quoted key, a colon and then its value. finish
 * closes the brace and hands over the buffer. Calls go in order on one writer, with finish last;
 * the only state is the buffer and the first-member flag.
 */
#include "core/models/json_object_writer.h"

namespace calyra {

JsonObjectWriter::JsonObjectWriter()
{
    // 256 bytes is only a starting capacity, and longer objects grow the buffer.
    m_out.reserve(256);
    m_out.append('{');
}

// Bytes are copied through except for those JSON requires to be escaped. Bytes of multi-byte UTF-8
// sequences are 0x80 or above and pass unchanged.
void JsonObjectWriter::appendQuoted(QByteArray &out, QByteArrayView utf8)
{
    static constexpr char hex[] = "0123456789abcdef";
    out.append('"');
    for (const char c : utf8) {
        // The unsigned byte is needed for the range test, because char may be signed and would
        // make bytes from 0x80 upward look negative.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\b':
            out.append("\\b");
            break;
        case '\f':
            out.append("\\f");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        default:
            if (byte < 0x20) {
                out.append("\\u00");
                out.append(hex[byte >> 4]);
                out.append(hex[byte & 0xf]);
            } else {
                out.append(c);
            }
        }
    }
    out.append('"');
}

void JsonObjectWriter::beginMember(std::string_view key)
{
    // There is no comma before the first member and one before every later member.
    if (!m_first)
        m_out.append(',');
    m_first = false;
    appendQuoted(m_out, QByteArrayView(key.data(), qsizetype(key.size())));
    m_out.append(':');
}

JsonObjectWriter &JsonObjectWriter::text(std::string_view key, const QString &value)
{
    beginMember(key);
    appendQuoted(m_out, value.toUtf8());
    return *this;
}

JsonObjectWriter &JsonObjectWriter::optionalText(std::string_view key, const std::optional<QString> &value)
{
    if (value)
        return text(key, *value);
    // The key is written even for an absent value, so readers see null rather than a missing key.
    beginMember(key);
    m_out.append("null");
    return *this;
}

JsonObjectWriter &JsonObjectWriter::integer(std::string_view key, qint64 value)
{
    beginMember(key);
    m_out.append(QByteArray::number(value));
    return *this;
}

JsonObjectWriter &JsonObjectWriter::boolean(std::string_view key, bool value)
{
    beginMember(key);
    m_out.append(value ? "true" : "false");
    return *this;
}

JsonObjectWriter &JsonObjectWriter::raw(std::string_view key, QByteArrayView json)
{
    beginMember(key);
    // The value bytes are appended as given, with no quoting or validation.
    m_out.append(json);
    return *this;
}

QByteArray JsonObjectWriter::finish()
{
    m_out.append('}');
    // The buffer is moved out, so the writer should not be used after finish.
    return std::move(m_out);
}

} // namespace calyra
