/*
 * Parses the head of an upstream server's answer and refuses, as early as it can, whatever cannot
 * be framed safely. The status line is read first, then at most the field limit of header fields,
 * each checked for a token name and a clean value. For final answers, status 200 and up, it
 * settles the body framing: one agreed Content-Length, or a lone "chunked" coding with no length
 * and not over HTTP/1.0. Error texts are short phrases for the caller's message.
 */
#include "core/cast/cast_http_response.h"

#include "core/cast/cast_http_syntax.h"

namespace calyra {

namespace {

// 18 digits cannot overflow a qint64.
constexpr qsizetype kMaxLengthDigits = 18;

CastHttpResponseParse invalid(QByteArray error)
{
    CastHttpResponseParse result;
    result.state = CastHttpResponseParse::State::Invalid;
    result.error = std::move(error);
    return result;
}

bool isDigits(QByteArrayView text)
{
    // Empty text is not a number, so a list with an empty element such as "5," fails.
    if (text.isEmpty())
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// "HTTP/1.1 206 Partial Content"; the reason may be empty, and so may the space before it.
bool readStatusLine(QByteArrayView line, int &status, bool &http10)
{
    if (!line.startsWith("HTTP/1.1 ") && !line.startsWith("HTTP/1.0 "))
        return false;
    // Index 7 holds the minor version digit of "HTTP/1.x".
    http10 = line[7] == '0';
    const QByteArrayView rest = line.sliced(9);
    const QByteArrayView code = rest.first(qMin<qsizetype>(3, rest.size()));
    // The code is the three bytes after the space, and a fourth byte must be the space before the
    // reason. "HTTP/1.1 200" passes with no reason, while "HTTP/1.1 2000" fails.
    if (code.size() != 3 || !isDigits(code) || (rest.size() > 3 && rest[3] != ' ') || !isHttpFieldValue(rest))
        return false;
    status = code.toInt();
    return status >= 100 && status <= 599;
}

// Every Content-Length field, each possibly a list, must give the same number.
bool readContentLength(const CastHeaders &headers, qint64 &length)
{
    // -1 means that no Content-Length was sent.
    length = -1;
    for (const auto &[name, value] : headers) {
        if (name.compare("Content-Length", Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray &part : value.split(',')) {
            const QByteArray digits = part.trimmed();
            // The digit cap keeps toLongLong in range, and leading zeros count toward it.
            if (!isDigits(digits) || digits.size() > kMaxLengthDigits)
                return false;
            const qint64 number = digits.toLongLong();
            // "10, 10" gives 10, whether it comes as one list or as two fields, while "10, 12"
            // fails.
            if (length >= 0 && number != length)
                return false;
            length = number;
        }
    }
    return true;
}

} // namespace

QByteArray CastHttpResponse::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

CastHttpResponseParse parseCastHttpResponse(QByteArrayView buffer)
{
    // Only this much is ever looked at; a head that does not end within it is refused.
    const QByteArrayView head = buffer.first(qMin(buffer.size(), kCastUpstreamMaxHeadBytes + 1));
    const bool full = head.size() > kCastUpstreamMaxHeadBytes;
    const auto statusLine = httpLineAt(head, 0);
    if (!statusLine) {
        // Refused as soon as what came cannot begin a status line.
        const QByteArrayView start = head.first(qMin<qsizetype>(head.size(), 5));
        // The bytes so far are matched as a prefix of "HTTP/". "HT" keeps waiting, while "GET" or
        // "<htm" is refused at once.
        if (!QByteArrayView("HTTP/").startsWith(start))
            return invalid("not an HTTP/1.x answer");
        return full ? invalid("status line too long") : CastHttpResponseParse{};
    }
    CastHttpResponseParse result;
    bool http10 = false;
    if (!readStatusLine(statusLine->first, result.response.status, http10))
        return invalid("malformed status line");

    qsizetype next = statusLine->second;
    qsizetype fields = 0;
    while (true) {
        const auto line = httpLineAt(head, next);
        if (!line)
            return full ? invalid("head too large") : CastHttpResponseParse{};
        next = line->second;
        const QByteArrayView text = line->first;
        if (text.isEmpty())
            break;
        // Counted before the other checks, so a flood of fields stops at the limit.
        if (++fields > kCastUpstreamMaxHeaderFields)
            return invalid("too many header fields");
        // Folded continuation lines are obsolete and a classic way to smuggle headers.
        if (text.startsWith(' ') || text.startsWith('\t'))
            return invalid("folded header field");
        const qsizetype colon = text.indexOf(':');
        if (colon <= 0 || !isHttpToken(text.first(colon)))
            return invalid("malformed header field");
        const QByteArrayView value = text.sliced(colon + 1).trimmed();
        if (!isHttpFieldValue(value))
            return invalid("control bytes in a header field");
        result.response.headers.emplaceBack(text.first(colon).toByteArray(), value.toByteArray());
    }
    result.consumed = next;
    result.state = CastHttpResponseParse::State::Complete;
    CastHttpResponse &response = result.response;
    // A 1xx head carries no body, so it comes back Complete without any framing checks.
    if (response.status < 200)
        return result;

    bool hasTransferEncoding = false;
    QList<QByteArray> codings;
    for (const auto &[name, value] : response.headers) {
        if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) != 0)
            continue;
        hasTransferEncoding = true;
        // Codings from every Transfer-Encoding field are gathered in order and lower-cased.
        // "Chunked" therefore matches, and "gzip" in one field plus "chunked" in another gives two
        // codings.
        for (const QByteArray &coding : value.split(','))
            codings.append(coding.trimmed().toLower());
    }
    if (!readContentLength(response.headers, response.contentLength))
        return invalid("conflicting or malformed Content-Length");
    if (hasTransferEncoding) {
        // Both framings at once is how requests and answers get smuggled; HTTP/1.0 has no codings.
        if (response.contentLength >= 0 || http10)
            return invalid("ambiguous framing");
        // Only one lone chunked coding passes. "gzip, chunked" or "chunked, chunked" is refused.
        if (codings != QList<QByteArray>{"chunked"})
            return invalid("unsupported transfer coding");
        response.chunked = true;
    }
    // With neither header present, contentLength stays -1 and chunked stays false.
    return result;
}

} // namespace calyra
