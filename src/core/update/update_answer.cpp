/*
 * Turns the update store's JSON into an `UpdateInfo` or an `UpdateCheckException`. The local
 * readers are lenient: strings are trimmed and empty ones dropped, booleans accept numbers and a
 * few words, integers accept truncated doubles, and any other type reads as absent or false.
 * `readUpdateAnswer` requires only version, url and sha256 once an update is offered.
 * `readStoreError` maps known store codes to translated messages and otherwise falls back to the
 * store's own text.
 */
#include "core/update/update_answer.h"

#include <QCoreApplication>
#include <QUrl>

#include <cmath>

namespace calyra {

namespace {

struct Text
{
    // Gives the messages below the `UpdateService` translation context.
    Q_DECLARE_TR_FUNCTIONS(UpdateService)
};

std::optional<QString> stringValue(const JsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Case-insensitive: "TRUE", "Yes", "on" or "1" give true; any other text, null, array or object
// gives false.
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
    // Integers first; a double such as 1048576.9 is truncated to 1048576.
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
    // An empty optional never equals a text, so a missing code falls through to the store's
    // message or the generic one.
    if (code == QLatin1String("invalid_parameters"))
        return Text::tr("La requête de mise à jour envoyée au Store est invalide.");
    if (code == QLatin1String("not_found"))
        return Text::tr("Calyra est introuvable dans le Store.");
    if (code == QLatin1String("rate_limited"))
        return Text::tr("Trop de vérifications ont été effectuées. Réessayez plus tard.");
    return message.value_or(Text::tr("Impossible de joindre le service de mise à jour."));
}

} // namespace

UpdateInfo readUpdateAnswer(const JsonValue &payload, const QString &storeBaseUrl)
{
    // A missing or false "available" means no update, and nothing else in the payload is read.
    if (!boolValue(payload["available"]))
        return UpdateInfo{};

    // A non-object artifact becomes an empty value, so its fields read as absent and the check
    // below reports an incomplete answer.
    const JsonValue artifact = payload["artifact"].isObject() ? payload["artifact"] : JsonValue();
    const auto version = stringValue(payload["version"]);
    const auto url = stringValue(artifact["url"]);
    const auto sha256 = stringValue(artifact["sha256"]);
    if (!version || !url || !sha256) {
        throw UpdateCheckException(Text::tr("Réponse de mise à jour incomplète reçue du Store."),
                                   QStringLiteral("invalid_response"));
    }

    UpdateInfo info;
    info.available = true;
    info.version = version;
    // An absolute url replaces the base entirely; a relative one takes the base's scheme and host.
    info.downloadUrl = QUrl(storeBaseUrl).resolved(QUrl(*url)).toString(QUrl::FullyEncoded);
    info.sha256 = sha256;
    // Optional fields: their absence never makes the answer incomplete.
    info.fileName = stringValue(artifact["fileName"]);
    info.size = integerValue(artifact["size"]);
    info.releaseNotes = stringValue(payload["releaseNotes"]);
    return info;
}

UpdateCheckException readStoreError(const JsonValue &body)
{
    std::optional<QString> code;
    std::optional<QString> message;
    // A body without an "error" object still yields an exception, with no code and the generic
    // message.
    const JsonValue error = body["error"];
    if (error.isObject()) {
        code = stringValue(error["code"]);
        message = stringValue(error["message"]);
    }
    return UpdateCheckException(messageForStoreError(code, message), code);
}

} // namespace calyra
