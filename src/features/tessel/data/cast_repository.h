#pragma once

#include "core/json/json_value.h"

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QString>

#include <optional>

namespace calyra {

class HttpClientProvider;

// REST access to shared listening sessions. Every call goes to the HTTP client of that moment.
// Servers that still only know the older "/sync/" path family are reached by sending a request
// that fails with 404 or 405 once more there; every other failure, and any failure of that
// second request, reaches the caller unchanged.
class CastRepository
{
public:
    explicit CastRepository(HttpClientProvider &clients);

    // The session document; none when the answer's data is not an object.
    [[nodiscard]] QCoro::Task<std::optional<JsonValue>> getSession(const QString &sessionId);
    // `state` is one complete JSON value, sent as the body's "state" after "device_id",
    // "state_version" and "updated_at" (UTC, milliseconds), in that order.
    [[nodiscard]] QCoro::Task<> updateSession(const QString &sessionId, const QString &deviceId,
                                              const QByteArray &state, qint64 stateVersion);

private:
    HttpClientProvider *m_clients;
};

} // namespace calyra
