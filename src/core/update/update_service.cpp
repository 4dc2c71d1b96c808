#include "core/update/update_service.h"

#include "core/api/http_client.h"
#include "core/api/http_failure.h"
#include "core/update/update_check_exception.h"

#include <QCoreApplication>
#include <QUrl>

#include <cmath>

using namespace std::chrono_literals;

namespace calyra {

namespace {

struct Text
{
    Q_DECLARE_TR_FUNCTIONS(UpdateService)
};

const QString kInvalidResponse = QStringLiteral("invalid_response");

std::optional<QString> stringValue(const JsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

bool boolValue(const JsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isNumber())
        return value.toDouble() != 0;
    if (value.isString()) {
        const QString text = value.toString().toLower();
        return text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("yes")
            || text == QLatin1String("on");
    }
    return false;
}

std::optional<qint64> integerValue(const JsonValue &value)
{
    if (value.isInt())
        return value.toInt();
    if (!value.isDouble())
        return std::nullopt;
    const double truncated = std::trunc(value.toDouble());
    // Beyond this no byte count is meaningful, and the conversion would be undefined.
    if (!(std::abs(truncated) < 9.0e18))
        return std::nullopt;
    return static_cast<qint64>(truncated);
}

QString messageForStoreError(const std::optional<QString> &code, const std::optional<QString> &message)
{
    if (code == QLatin1String("invalid_parameters"))
        return Text::tr("La requête de mise à jour envoyée au Store est invalide.");
    if (code == QLatin1String("not_found"))
        return Text::tr("Calyra est introuvable dans le Store.");
    if (code == QLatin1String("rate_limited"))
        return Text::tr("Trop de vérifications ont été effectuées. Réessayez plus tard.");
    return message.value_or(Text::tr("Impossible de joindre le service de mise à jour."));
}

UpdateCheckException fromHttpFailure(const HttpFailure &failure)
{
    std::optional<QString> code;
    std::optional<QString> message;
    if (failure.response()) {
        const JsonValue error = failure.response()->data["error"];
        if (error.isObject()) {
            code = stringValue(error["code"]);
            message = stringValue(error["message"]);
        }
    }
    return UpdateCheckException(messageForStoreError(code, message), code);
}

QCoro::Task<std::optional<UpdateInfo>> check(std::shared_ptr<HttpClient> client, QString storeBaseUrl,
                                             UpdateService::QueryParameters parameters)
{
    const JsonValue payload = co_await UpdateService::fetchStorePayload(std::move(client), std::move(parameters));

    if (!boolValue(payload["available"]))
        co_return UpdateInfo{};

    const JsonValue artifact = payload["artifact"].isObject() ? payload["artifact"] : JsonValue();
    const auto version = stringValue(payload["version"]);
    const auto url = stringValue(artifact["url"]);
    const auto sha256 = stringValue(artifact["sha256"]);
    if (!version || !url || !sha256)
        throw UpdateCheckException(Text::tr("Réponse de mise à jour incomplète reçue du Store."), kInvalidResponse);

    UpdateInfo info;
    info.available = true;
    info.version = version;
    info.downloadUrl = QUrl(storeBaseUrl).resolved(QUrl(*url)).toString(QUrl::FullyEncoded);
    info.sha256 = sha256;
    info.fileName = stringValue(artifact["fileName"]);
    info.size = integerValue(artifact["size"]);
    info.releaseNotes = stringValue(payload["releaseNotes"]);
    co_return info;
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
    std::optional<HttpResponse> response;
    std::optional<HttpFailure> failure;
    try {
        response = co_await client->get(QString::fromLatin1(storePath), std::move(parameters));
    } catch (const HttpFailure &f) {
        failure = f;
    }
    if (failure)
        throw fromHttpFailure(*failure);

    const JsonValue payload = response->data["data"];
    if (!payload.isObject())
        throw UpdateCheckException(Text::tr("Réponse invalide reçue du Store."), kInvalidResponse);
    co_return payload;
}

} // namespace calyra
