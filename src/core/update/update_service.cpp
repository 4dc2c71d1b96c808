/*
 * Checks the update store for a newer build and turns its answer into an UpdateInfo.
 * checkForUpdate builds the query from the platform and current version, then passes copies of a
 * new store client, the store base and the query to a free coroutine, so a running check never
 * refers back to the service. That coroutine fetches the answer's "data" object through
 * fetchStorePayload and reads it with readUpdateAnswer against the store base. HTTP failures
 * become UpdateCheckException through readStoreError, and a payload that is not an object becomes
 * one with the invalid_response code.
 */
#include "core/update/update_service.h"

#include "core/api/http_client.h"
#include "core/api/http_failure.h"
#include "core/update/update_answer.h"
#include "core/update/update_check_exception.h"

#include <QCoreApplication>

using namespace std::chrono_literals;

namespace calyra {

namespace {

struct Text
{
    // Gives Text::tr with UpdateService as the translation context, so free functions in this file
    // can translate their messages.
    Q_DECLARE_TR_FUNCTIONS(UpdateService)
};

const QString kInvalidResponse = QStringLiteral("invalid_response");

UpdateCheckException fromHttpFailure(const HttpFailure &failure)
{
    if (failure.response())
        return readStoreError(failure.response()->data);
    // A failure that has no response still goes through readStoreError, which is given an empty
    // JsonValue.
    return readStoreError(JsonValue());
}

QCoro::Task<std::optional<UpdateInfo>> check(std::shared_ptr<HttpClient> client, QString storeBaseUrl,
                                             UpdateService::QueryParameters parameters)
{
    const JsonValue payload = co_await UpdateService::fetchStorePayload(std::move(client), std::move(parameters));
    co_return readUpdateAnswer(payload, storeBaseUrl);
}

} // namespace

UpdateService::UpdateService(QString storeBaseUrl, QString platform, QString currentVersion)
    : m_storeBaseUrl(std::move(storeBaseUrl))
    , m_platform(std::move(platform))
    , m_currentVersion(std::move(currentVersion))
{
}

QString UpdateService::defaultPlatform()
{
#ifdef Q_OS_WIN
    return QStringLiteral("windows");
#else
    return QString::fromUtf8(build::updatePlatform);
#endif
}

std::optional<QString> UpdateService::platformParam() const
{
    if (m_platform.isEmpty())
        return std::nullopt;
    return m_platform;
}

std::shared_ptr<HttpClient> UpdateService::createStoreClient() const
{
    return HttpClient::create({
        .baseUrl = m_storeBaseUrl,
        .connectTimeout = 10s,
        .receiveTimeout = 30s,
        .headers = {{"Accept", "application/json"}},
    });
}

QCoro::Task<std::optional<UpdateInfo>> UpdateService::checkForUpdate() const
{
    const auto platform = platformParam();
    // checkForUpdate is not a coroutine itself. Without a platform it returns a task that is
    // already finished and sends no request.
    if (!platform)
        return []() -> QCoro::Task<std::optional<UpdateInfo>> { co_return std::nullopt; }();
    QueryParameters parameters{
        {QStringLiteral("current_version"), m_currentVersion},
        {QStringLiteral("platform"), *platform},
        {QStringLiteral("arch"), QStringLiteral("universal")},
        {QStringLiteral("channel"), QStringLiteral("stable")},
    };
    // Everything the check needs is copied now, so the service may go away while it runs.
    return check(createStoreClient(), m_storeBaseUrl, std::move(parameters));
}

QCoro::Task<JsonValue> UpdateService::fetchStorePayload(std::shared_ptr<HttpClient> client, QueryParameters parameters)
{
    // The outcome is kept outside the try so the mapped failure is thrown after the handler ends.
    // Exceptions other than HttpFailure are not caught here and pass through unchanged.
    std::optional<HttpResponse> response;
    std::optional<HttpFailure> failure;
    try {
        response = co_await client->get(QString::fromLatin1(storePath), std::move(parameters));
    } catch (const HttpFailure &f) {
        failure = f;
    }
    if (failure)
        throw fromHttpFailure(*failure);

    // Only the "data" member of the body is returned. Anything other than an object there counts
    // as an invalid response.
    const JsonValue payload = response->data["data"];
    if (!payload.isObject())
        throw UpdateCheckException(Text::tr("Réponse invalide reçue du Store."), kInvalidResponse);
    co_return payload;
}

} // namespace calyra
