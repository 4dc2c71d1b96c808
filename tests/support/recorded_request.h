#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QUrlQuery>

namespace calyra::test {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One request as the fake server received it.
struct RecordedRequest
{
    QByteArray method;
    QString path;    // decoded, without query
    QString rawPath; // as on the wire (still percent-encoded), without query
    QUrlQuery query;
    HeaderList headers; // as received, names as sent
    QByteArray body;
    qint64 receivedAtMs = 0; // Clock::nowMs() when the request was complete

    [[nodiscard]] QByteArray header(QByteArrayView name) const;
    [[nodiscard]] bool hasHeader(QByteArrayView name) const;
    // Object, array or scalar; Undefined when the body is not one JSON value.
    [[nodiscard]] QJsonValue jsonBody() const;
    // The bearer token of "Authorization: Bearer <token>", empty otherwise.
    [[nodiscard]] QByteArray bearerToken() const;
};

} // namespace calyra::test

Q_DECLARE_METATYPE(calyra::test::RecordedRequest)
