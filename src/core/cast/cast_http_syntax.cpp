/*
 * Small checks and line splitting that both HTTP/1.1 parsers run over untrusted bytes: token and
 * field-value validation, a case-insensitive lookup in comma-separated lists, and a line reader
 * that accepts CRLF or a bare LF.
 */
#include "core/cast/cast_http_syntax.h"

#include <QByteArray>
#include <QList>

namespace calyra {

namespace {

bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // Letters and digits pass above; these are the other token characters of HTTP.
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

} // namespace

bool isHttpToken(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (char c : text) {
        if (!isTokenChar(c))
            return false;
    }
    return true;
}

bool isHttpFieldValue(QByteArrayView text)
{
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes 0x80 and above pass, so obs-text such as Latin-1 is allowed in a value.
        if ((u < 0x20 && c != '\t') || u == 0x7F)
            return false;
    }
    return true;
}

bool httpListHas(QByteArrayView list, QByteArrayView token)
{
    for (QByteArrayView part : QByteArray(list.toByteArray()).split(',')) {
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

std::optional<std::pair<QByteArrayView, qsizetype>> httpLineAt(QByteArrayView buffer, qsizetype from)
{
    // `from` must not exceed the buffer size; the line ends at the first LF.
    const qsizetype end = buffer.indexOf('\n', from);
    if (end < 0)
        return std::nullopt;
    QByteArrayView line = buffer.sliced(from, end - from);
    // Only one CR is removed, so "ab\r\r\n" gives "ab\r".
    if (line.endsWith('\r'))
        line.chop(1);
    return std::make_pair(line, end + 1);
}

} // namespace calyra
