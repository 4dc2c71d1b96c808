/*
 * Reads a shared session and sends this device's state as REST calls, using the HTTP client the
 * provider hands out at call time. Both calls go through fetchWithCompat. It sends the request
 * once and, only on a missing-route failure, sends a copy whose current path family is swapped for
 * the older one. The anonymous helpers build the path and the body, and the two repository methods
 * only pick the client and hand the work over.
 */
#include "features/tessel/data/cast_repository.h"

#include "core/api/clients/rest_paths.h"
#include "core/api/http_client.h"
#include "core/api/http_client_provider.h"
#include "core/api/http_failure.h"
#include "core/models/json_object_writer.h"
#include "core/utils/clock.h"

namespace calyra {

namespace {

const QString kCurrentFamily = QStringLiteral("/tessel/");
const QString kOlderFamily = QStringLiteral("/sync/");

QString sessionPath(const QString &sessionId)
{
    // The result holds "/tessel/" once, the part fetchWithCompat swaps for "/sync/" when the
    // server lacks the route.
    return rest::path("/tessel/sessions/") + rest::segment(sessionId);
}

bool isMissingRoute(const HttpFailure &failure)
{
    const auto status = failure.statusCode();
    // 404 (no such resource) and 405 (method not allowed on that path) both count as a route this
    // server does not know.
    return status == 404 || status == 405;
}

QByteArray updateBody(const QString &deviceId, qint64 stateVersion, const QByteArray &state)
{
    // Keys come out in call order. `state` is inserted raw, so it must already be valid JSON. The
    // timestamp is taken when the body is built, not when it is sent.
    return JsonObjectWriter()
        .text("device_id", deviceId)
        .integer("state_version", stateVersion)
        .text("updated_at", Clock::now().toUTC().toString(Qt::ISODateWithMs))
        .raw("state", state)
        .finish();
}

QCoro::Task<HttpResponse> fetchWithCompat(std::shared_ptr<HttpClient> client, HttpRequest request)
{
    // The copy is taken here because `request` is moved into the first fetch.
    HttpRequest older = request;
    // Another request, not a repeat: it starts with its own attempts and flags.
    older.extra = RequestExtra();
    try {
        co_return co_await client->fetch(std::move(request));
    } catch (const HttpFailure &failure) {
        // Only missing-route failures reach the second request; every other failure is rethrown
        // unchanged.
        if (!isMissingRoute(failure))
            throw;
    }
    // Only the first occurrence: the id is percent-encoded and cannot hold another one.
    const qsizetype at = older.path.indexOf(kCurrentFamily);
    // A path without the current family is sent again as it was.
    if (at >= 0)
        older.path.replace(at, kCurrentFamily.size(), kOlderFamily);
    co_return co_await client->fetch(std::move(older));
}

QCoro::Task<std::optional<JsonValue>> loadSession(std::shared_ptr<HttpClient> client, QString sessionId)
{
    HttpRequest request = client->newRequest("GET", sessionPath(sessionId));
    // A failure of the request that is sent last leaves this coroutine as an exception; only a
    // reply whose data is not an object becomes nullopt.
    const HttpResponse response = co_await fetchWithCompat(client, std::move(request));
    if (!response.data.isObject())
        co_return std::nullopt;
    co_return response.data;
}

QCoro::Task<> sendState(std::shared_ptr<HttpClient> client, QString sessionId, QByteArray body)
{
    HttpRequest request = client->newRequest("PATCH", sessionPath(sessionId) + QStringLiteral("/state"));
    request.body = std::move(body);
    request.setHeader("Content-Type", "application/json");
    // The response is discarded: completing means one of the two requests succeeded.
    co_await fetchWithCompat(client, std::move(request));
}

} // namespace

CastRepository::CastRepository(HttpClientProvider &clients)
    : m_clients(&clients)
{
}

QCoro::Task<std::optional<JsonValue>> CastRepository::getSession(const QString &sessionId)
{
    // The shared_ptr keeps the client alive while the coroutine is suspended.
    return loadSession(m_clients->client(), sessionId);
}

QCoro::Task<> CastRepository::updateSession(const QString &sessionId, const QString &deviceId, const QByteArray &state,
                                            qint64 stateVersion)
{
    // The body is built before the coroutine starts, so "updated_at" records the time of this
    // call.
    return sendState(m_clients->client(), sessionId, updateBody(deviceId, stateVersion, state));
}

} // namespace calyra
