#pragma once

#include "core/api/http_response.h"

#include "core/api/http_failure.h"

#include <qcoro/qcorotask.h>

#include <QNetworkReply>

class QNetworkAccessManager;

namespace calyra {

// Sends one request and waits for the whole answer. Throws HttpFailure for time-outs,
// connection failures and statuses outside 200–299 (with the decoded response).
// Redirects are followed by hand so that a hop to another origin never carries the
// Authorization header.
QCoro::Task<HttpResponse> sendRequest(QNetworkAccessManager &network, HttpRequest request);

// Decodes a body as JSON; a body that is not JSON becomes a String value, an empty one Null.
// Large bodies are parsed on a worker thread so the event loop keeps running.
QCoro::Task<JsonValue> decodeBody(QByteArray body);

// The failure kind of a reply that failed below the HTTP level.
[[nodiscard]] HttpFailure::Kind failureKindOf(QNetworkReply::NetworkError error);

} // namespace calyra
