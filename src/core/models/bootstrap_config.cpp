/*
 * Reads, writes and prints the bootstrap record: two free-form JSON maps and a version string.
 * fromJson is lenient about absence, turning null or missing members into empty maps or version
 * "1", but strict about kind. toJson gives a QJsonObject, while toJsonBytes uses JsonObjectWriter
 * to fix the outer key order. toString renders the maps through describe, and qHash combines the
 * same three members that operator== compares.
 */
#include "core/models/bootstrap_config.h"

#include "core/models/json_field_rules.h"
#include "core/models/json_object_writer.h"
#include "core/models/json_type_error.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

namespace calyra {

namespace {

QJsonObject readMap(const JsonValue &value, std::string_view field)
{
    // Null and missing both give an empty map, so a record read from {} equals the default one.
    if (value.isNullish())
        return {};
    if (!value.isObject())
        throw JsonTypeError(field, "an object or null", value.type());
    return value.toQJson().toObject();
}

// Renders a value for toString rather than as JSON text: strings appear unquoted and containers
// recurse, so {"a":[1,"x"]} becomes {a: [1, x]}. Members follow QJsonObject's key order.
QString describe(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        QStringList members;
        for (auto it = object.begin(); it != object.end(); ++it)
            members.append(it.key() + QStringLiteral(": ") + describe(it.value()));
        return QLatin1Char('{') + members.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    case QJsonValue::Array: {
        QStringList elements;
        for (const QJsonValue element : value.toArray())
            elements.append(describe(element));
        return QLatin1Char('[') + elements.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        // Numbers use QVariant's text conversion.
        return value.toVariant().toString();
    case QJsonValue::Null:
    // Null and Undefined leave the switch and print as null.
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("null");
}

} // namespace

BootstrapConfig BootstrapConfig::fromJson(const JsonValue &object)
{
    if (!object.isObject())
        throw JsonTypeError("BootstrapConfig", "an object", object.type());
    // strictText gives nullopt for a missing or null version, and value_or turns that into "1",
    // matching the member default.
    return BootstrapConfig(readMap(object["capabilities"], "BootstrapConfig.capabilities"),
                           readMap(object["endpoints"], "BootstrapConfig.endpoints"),
                           json_rules::strictText(object["api_version"], "BootstrapConfig.apiVersion")
                               .value_or(QStringLiteral("1")));
}

QJsonObject BootstrapConfig::toJson() const
{
    return QJsonObject{
        {QStringLiteral("capabilities"), m_capabilities},
        {QStringLiteral("endpoints"), m_endpoints},
        {QStringLiteral("api_version"), m_apiVersion},
    };
}

QByteArray BootstrapConfig::toJsonBytes() const
{
    // Each map is serialised compactly and inserted raw, so its inner keys follow QJsonDocument's
    // order while the three outer keys keep this order.
    return JsonObjectWriter()
        .raw("capabilities", QJsonDocument(m_capabilities).toJson(QJsonDocument::Compact))
        .raw("endpoints", QJsonDocument(m_endpoints).toJson(QJsonDocument::Compact))
        .text("api_version", m_apiVersion)
        .finish();
}

QString BootstrapConfig::toString() const
{
    return QStringLiteral("BootstrapConfig(capabilities: %1, endpoints: %2, apiVersion: %3)")
        .arg(describe(m_capabilities), describe(m_endpoints), m_apiVersion);
}

// The type name is hashed in with the three members that operator== compares, so equal configs
// hash equally.
size_t qHash(const BootstrapConfig &config, size_t seed) noexcept
{
    return qHashMulti(seed, QLatin1StringView("BootstrapConfig"), config.capabilities(), config.endpoints(),
                      config.apiVersion());
}

} // namespace calyra
