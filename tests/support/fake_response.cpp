/*
 * Builds the canned HTTP answers that the fake server's dispatch returns. Factory functions set
 * status, headers and body, and the with* methods return changed copies, so answers can be
 * chained, e.g. json(v).withDelay(100). bytes serves a body with support for one byte range and
 * picks 206 or 416 from the Range header, or leaves the status alone. Headers are an ordered list
 * of name and value pairs, looked up without regard to case, and the first match wins.
 */
#include "support/fake_response.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace calyra::test {

QByteArray toJsonBytes(const QJsonValue &value)
{
    // Undefined gives an empty body; a scalar goes through an array, so 42 becomes "[42]" and then
    // "42", and the string a becomes "\"a\"".
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    if (value.isUndefined())
        return {};
    // QJsonDocument cannot hold a scalar: write it inside an array and strip the brackets.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 416:
        return "Range Not Satisfiable";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    // Codes not listed get the generic phrase, e.g. "HTTP/1.1 418 Status".
    default:
        return "Status";
    }
}

FakeResponse FakeResponse::json(const QJsonValue &value, int status)
{
    return rawJson(toJsonBytes(value), status);
}

FakeResponse FakeResponse::rawJson(QByteArray body, int status)
{
    FakeResponse r;
    r.statusCode = status;
    r.headers.emplaceBack("Content-Type", "application/json");
    r.body = std::move(body);
    return r;
}

FakeResponse FakeResponse::envelope(const QJsonValue &data)
{
    QJsonObject root{{"ok", true}};
    // Undefined data leaves out the key: {"ok":true}; otherwise {"ok":true,"data":…}.
    if (!data.isUndefined())
        root.insert("data", data);
    return json(root);
}

FakeResponse FakeResponse::envelopeError(const QString &error, int status)
{
    return json(QJsonObject{{"ok", false}, {"error", error}}, status);
}

FakeResponse FakeResponse::text(QByteArray body, int status, QByteArray contentType)
{
    FakeResponse r;
    r.statusCode = status;
    r.headers.emplaceBack("Content-Type", std::move(contentType));
    r.body = std::move(body);
    return r;
}

FakeResponse FakeResponse::status(int status)
{
    // No headers and no body; when written, an empty Content-Length: 0 is still added unless the
    // status is 204 or 304.
    FakeResponse r;
    r.statusCode = status;
    return r;
}

FakeResponse FakeResponse::redirect(const QString &location, int status)
{
    FakeResponse r;
    r.statusCode = status;
    // The target goes into Location as UTF-8, with no body.
    r.headers.emplaceBack("Location", location.toUtf8());
    return r;
}

namespace {

struct ByteRange
{
    qint64 first = 0;
    qint64 last = 0;
};

// nullopt: no usable Range header (serve everything); a range with first > last: unsatisfiable.
std::optional<ByteRange> parseRange(const QByteArray &header, qint64 size)
{
    // With size 1000: "bytes=0-499" gives 0–499, "bytes=900-" gives 900–999 and "bytes=500-5000"
    // is cut to 500–999.
    const QByteArray value = header.trimmed();
    if (!value.startsWith("bytes="))
        return std::nullopt;
    const QByteArray rangeText = value.mid(6).trimmed();
    // A header asking for several ranges is answered with the whole body.
    if (rangeText.contains(',')) // several ranges: answering with the whole body is allowed
        return std::nullopt;
    const qsizetype dash = rangeText.indexOf('-');
    if (dash < 0)
        return std::nullopt;
    const QByteArray firstText = rangeText.left(dash).trimmed();
    const QByteArray lastText = rangeText.mid(dash + 1).trimmed();
    bool ok = false;
    // Suffix form: "bytes=-200" of 1000 bytes gives 800–999; "bytes=-0", or any suffix on an empty
    // body, is unsatisfiable.
    if (firstText.isEmpty()) {
        const qint64 suffix = lastText.toLongLong(&ok);
        if (!ok || suffix < 0)
            return std::nullopt;
        if (suffix == 0 || size == 0)
            return ByteRange{1, 0};
        // A suffix longer than the body is clamped: "-500" of 100 bytes gives 0–99.
        return ByteRange{qMax<qint64>(0, size - suffix), size - 1};
    }
    const qint64 first = firstText.toLongLong(&ok);
    if (!ok || first < 0)
        return std::nullopt;
    qint64 last = size - 1;
    if (!lastText.isEmpty()) {
        last = lastText.toLongLong(&ok);
        // A reversed range such as "500-100" counts as no range, so the whole body is served
        // rather than 416.
        if (!ok || last < first)
            return std::nullopt;
        last = qMin(last, size - 1);
    }
    // A start at or past the end, e.g. "bytes=1000-" of 1000 bytes, becomes {1, 0} and is answered
    // with 416.
    if (first >= size)
        return ByteRange{1, 0};
    return ByteRange{first, last};
}

} // namespace

FakeResponse FakeResponse::bytes(const RecordedRequest &req, QByteArray data, QByteArray contentType)
{
    FakeResponse r;
    r.headers.emplaceBack("Content-Type", std::move(contentType));
    r.headers.emplaceBack("Accept-Ranges", "bytes");
    const qint64 size = data.size();
    // With no Range header, or an unusable one, the whole body goes out under the default status.
    const auto range = req.hasHeader("Range") ? parseRange(req.header("Range"), size) : std::nullopt;
    if (!range) {
        r.body = std::move(data);
        return r;
    }
    if (range->first > range->last) {
        r.statusCode = 416;
        r.headers.emplaceBack("Content-Range", "bytes */" + QByteArray::number(size));
        return r;
    }
    r.statusCode = 206;
    r.headers.emplaceBack("Content-Range",
                          "bytes " + QByteArray::number(range->first) + '-' + QByteArray::number(range->last) + '/'
                              + QByteArray::number(size));
    // The slice is inclusive: 0–499 yields 500 bytes.
    r.body = data.mid(range->first, range->last - range->first + 1);
    return r;
}

FakeResponse FakeResponse::withStatus(int code) const
{
    // Each with* method changes only the copy and leaves the original response as it was.
    FakeResponse copy = *this;
    copy.statusCode = code;
    return copy;
}

FakeResponse FakeResponse::withDelay(int ms) const
{
    FakeResponse copy = *this;
    copy.delayMs = ms;
    return copy;
}

FakeResponse FakeResponse::withFault(Fault f) const
{
    FakeResponse copy = *this;
    copy.fault = f;
    return copy;
}

FakeResponse FakeResponse::withHeader(QByteArray name, QByteArray value) const
{
    FakeResponse copy = *this;
    copy.headers.emplaceBack(std::move(name), std::move(value));
    return copy;
}

FakeResponse FakeResponse::withoutLength() const
{
    FakeResponse copy = *this;
    copy.announceLength = false;
    return copy;
}

QByteArray FakeResponse::header(QByteArrayView name) const
{
    // The first match wins; an empty result does not tell a missing header from an empty one, so
    // use hasHeader for that.
    for (const auto &[key, value] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool FakeResponse::hasHeader(QByteArrayView name) const
{
    for (const auto &entry : headers) {
        if (QByteArrayView(entry.first).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace calyra::test
