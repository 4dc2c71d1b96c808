/*
 * Lookup helpers over a recorded request. Header names compare case-insensitively and the first
 * matching header wins. The body can be read as exactly one JSON value of any kind, and the bearer
 * token is taken from Authorization.
 */
#include "support/recorded_request.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace calyra::test {

QByteArray RecordedRequest::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool RecordedRequest::hasHeader(QByteArrayView name) const
{
    for (const auto &entry : headers) {
        if (QByteArrayView(entry.first).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QJsonValue RecordedRequest::jsonBody() const
{
    // A body of only whitespace counts as no value.
    if (body.trimmed().isEmpty())
        return QJsonValue::Undefined;
    // QJsonDocument holds only objects and arrays; wrapping lets scalars through too.
    QJsonParseError error{};
    const auto doc = QJsonDocument::fromJson("[" + body + "]", &error);
    // Wrapping "1, 2" gives a two-element array, so the size check rejects a body holding more
    // than one value.
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return QJsonValue::Undefined;
    return doc.array().first();
}

QByteArray RecordedRequest::bearerToken() const
{
    const QByteArray value = header("Authorization").trimmed();
    constexpr QByteArrayView prefix("Bearer ");
    // The scheme matches case-insensitively and must be followed by something: "Bearer " trims to
    // six bytes, no longer than the prefix, and gives an empty token.
    if (value.size() <= prefix.size()
        || QByteArrayView(value).first(prefix.size()).compare(prefix, Qt::CaseInsensitive) != 0)
        return {};
    return value.mid(prefix.size()).trimmed();
}

} // namespace calyra::test
