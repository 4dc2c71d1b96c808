#pragma once

#include "core/api/http_response.h"

#include <qcoro/qcorotask.h>

#include <chrono>

class QNetworkAccessManager;

namespace calyra {

// Sends a GET and returns once the answer's headers are in, with what the body brought within
// `firstChunkWait` (at most one chunk, possibly nothing); the rest of the body is never read.
// For learning what a stream is without downloading it. Redirects are followed by hand, and one
// leaving the origin drops Authorization. Throws HttpFailure for transport failures, time-outs
// and statuses of 400 and above.
QCoro::Task<HttpResponse> peekRequest(QNetworkAccessManager &network, HttpRequest request,
                                      std::chrono::milliseconds firstChunkWait);

} // namespace calyra
