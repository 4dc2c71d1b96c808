/*
 * Parses the head of a receiver's request from a connection buffer. It looks at no more than the
 * head limit plus one byte, skips leading blank lines, checks the request line, then reads header
 * fields up to the empty line. It reports Incomplete while more bytes could still finish the head.
 * Each failure carries the status to answer with. On success it records how many buffer bytes the
 * head took, blank lines before it included.
 */
#include "core/cast/cast_http_request.h"

#include "core/cast/cast_http_syntax.h"

#include <optional>

namespace calyra {

namespace {

// Visible ASCII only: no spaces, controls or bytes above 0x7E in a request target.
bool isTargetText(QByteArrayView text)
{
    for (char c : text) {
        // The cast to unsigned makes bytes above 0x7F compare as large values rather than negative
        // ones.
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F)
            return false;
    }
    return true;
}

CastHttpParse invalid(int status)
{
    CastHttpParse result;
    result.state = CastHttpParse::State::Invalid;
    result.errorStatus = status;
    return result;
}

std::optional<CastHttpParse> checkRequestLine(QByteArrayView line, CastHttpRequest &request, bool &http10)
{
    const qsizetype firstSpace = line.indexOf(' ');
    const qsizetype lastSpace = line.lastIndexOf(' ');
    // Needs two distinct spaces with a non-empty method before the first. The target is everything
    // between the first and the last space, so "GET /a b HTTP/1.1" yields the target "/a b", which
    // isTargetText refuses.
    if (firstSpace <= 0 || lastSpace == firstSpace)
        return invalid(400);
    const QByteArrayView method = line.first(firstSpace);
    const QByteArrayView target = line.sliced(firstSpace + 1, lastSpace - firstSpace - 1);
    const QByteArrayView version = line.sliced(lastSpace + 1);
    if (!isHttpToken(method) || !isTargetText(target) || !target.startsWith('/'))
        return invalid(400);
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
        // Something shaped like HTTP/x.y with another version gets 505, and anything else gets
        // 400. For example, "HTTP/2.0" gives 505 and "HTTP/1" gives 400.
        const bool looksLikeHttp = version.size() == 8 && version.startsWith("HTTP/") && version[6] == '.';
        return invalid(looksLikeHttp ? 505 : 400);
    }
    // The method is checked after the syntax, so a well-formed POST gets 405 rather than 400.
    if (method != "GET" && method != "HEAD" && method != "OPTIONS")
        return invalid(405);
    const qsizetype query = target.indexOf('?');
    request.method = method.toByteArray();
    // The query is cut off, and the path alone is matched against registrations.
    request.path = (query < 0 ? target : target.first(query)).toByteArray();
    http10 = version == "HTTP/1.0";
    return std::nullopt;
}

} // namespace

QByteArray CastHttpRequest::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

CastHttpParse parseCastHttpRequest(QByteArrayView buffer)
{
    // Only this much is ever looked at; a head that does not end within it is refused.
    const QByteArrayView window = buffer.first(qMin(buffer.size(), kCastHttpMaxHeadBytes + 1));
    // Taking one byte past the limit tells a head of exactly the limit apart from one that runs
    // over it.
    const bool full = window.size() > kCastHttpMaxHeadBytes;
    // Empty lines before a request are allowed and skipped.
    qsizetype start = 0;
    while (start < window.size() && (window[start] == '\r' || window[start] == '\n'))
        ++start;
    if (start == window.size())
        return full ? invalid(400) : CastHttpParse{};
    const QByteArrayView head = window.sliced(start);

    const auto requestLine = httpLineAt(head, 0);
    // As used here, each line comes back with the offset just after it, or as nothing while its
    // line end has not arrived.
    if (!requestLine)
        return full ? invalid(431) : CastHttpParse{};
    CastHttpParse result;
    bool http10 = false;
    if (auto failure = checkRequestLine(requestLine->first, result.request, http10))
        return *failure;

    qsizetype next = requestLine->second;
    while (true) {
        const auto line = httpLineAt(head, next);
        if (!line)
            return full ? invalid(431) : CastHttpParse{};
        next = line->second;
        const QByteArrayView text = line->first;
        if (text.isEmpty())
            break;
        // Folded continuation lines are obsolete and a classic way to smuggle headers.
        if (text.startsWith(' ') || text.startsWith('\t'))
            return invalid(400);
        const qsizetype colon = text.indexOf(':');
        // A colon at position 0 means an empty field name.
        if (colon <= 0 || !isHttpToken(text.first(colon)))
            return invalid(400);
        const QByteArrayView value = text.sliced(colon + 1).trimmed();
        if (!isHttpFieldValue(value))
            return invalid(400);
        result.request.headers.emplaceBack(text.first(colon).toByteArray(), value.toByteArray());
    }

    const CastHttpRequest &request = result.request;
    // Receivers send no bodies; refusing them keeps request framing trivial.
    const QByteArray length = request.header("Content-Length");
    // Any Transfer-Encoding, or a Content-Length other than "0", is refused. "Content-Length: 0"
    // passes because it announces no body.
    if (!request.header("Transfer-Encoding").isEmpty() || (!length.isEmpty() && length != "0"))
        return invalid(400);
    const QByteArray connection = request.header("Connection");
    // An HTTP/1.0 connection is kept only when the request asks for keep-alive. An HTTP/1.1
    // connection is kept unless the request asks for close.
    result.request.keepAlive = http10 ? httpListHas(connection, "keep-alive") : !httpListHas(connection, "close");
    result.state = CastHttpParse::State::Complete;
    // next is relative to head, so the skipped blank lines are added back. For example, "\r\nGET /
    // HTTP/1.1\r\n\r\n" gives 2 plus the 18 bytes of the head.
    result.consumed = start + next;
    return result;
}

} // namespace calyra
