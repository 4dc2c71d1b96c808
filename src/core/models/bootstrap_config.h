#pragma once

#include "core/json/json_value.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace calyra {

// The server's bootstrap document. Nothing reads its contents: fetching it proves that the
// server is reachable and the session accepted.
class BootstrapConfig
{
public:
    // The fallback record: empty maps, version "1".
    BootstrapConfig() = default;
    BootstrapConfig(QJsonObject capabilities, QJsonObject endpoints, QString apiVersion)
        : m_capabilities(std::move(capabilities))
        , m_endpoints(std::move(endpoints))
        , m_apiVersion(std::move(apiVersion))
    {
    }

    // Absent or null members take their defaults. Throws JsonTypeError when "capabilities" or
    // "endpoints" is present and not an object, "api_version" present and not a string, or
    // `object` is not an object.
    [[nodiscard]] static BootstrapConfig fromJson(const JsonValue &object);

    [[nodiscard]] const QJsonObject &capabilities() const { return m_capabilities; }
    [[nodiscard]] const QJsonObject &endpoints() const { return m_endpoints; }
    [[nodiscard]] const QString &apiVersion() const { return m_apiVersion; }

    [[nodiscard]] QJsonObject toJson() const;
    // The same object with "capabilities", "endpoints" and "api_version" in that order.
    [[nodiscard]] QByteArray toJsonBytes() const;
    [[nodiscard]] QString toString() const;

    friend bool operator==(const BootstrapConfig &, const BootstrapConfig &) = default;

private:
    QJsonObject m_capabilities;
    QJsonObject m_endpoints;
    QString m_apiVersion = QStringLiteral("1");
};

[[nodiscard]] size_t qHash(const BootstrapConfig &config, size_t seed = 0) noexcept;

} // namespace calyra
