#pragma once

#include "calyra/build_config.h"
#include "core/json/json_value.h"
#include "core/update/update_info.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <optional>

namespace calyra {

class HttpClient;

// Asks the update store whether a newer build exists for this platform. The store is a
// service of its own: its client has no base address of the music server, no token, no retry
// and no envelope handling.
class UpdateService
{
public:
    using QueryParameters = QList<QPair<QString, QString>>;

    static constexpr char storePath[] = "/api/v1/apps/calyra/updates";

    // An empty platform means the store has no entry for this system: no check is made.
    explicit UpdateService(QString storeBaseUrl = QString::fromUtf8(build::updateStoreUrl),
                           QString platform = defaultPlatform(),
                           QString currentVersion = QString::fromUtf8(build::version));

    // "windows" on Windows, the configured platform (possibly empty) elsewhere.
    [[nodiscard]] static QString defaultPlatform();

    [[nodiscard]] const QString &storeBaseUrl() const { return m_storeBaseUrl; }
    [[nodiscard]] const QString &currentVersion() const { return m_currentVersion; }
    [[nodiscard]] std::optional<QString> platformParam() const;

    // Absent when the platform has no store entry (without a request). Throws
    // UpdateCheckException for store and transport failures; anything else passes unchanged.
    // Safe to drop the service while a check runs.
    [[nodiscard]] QCoro::Task<std::optional<UpdateInfo>> checkForUpdate() const;

    [[nodiscard]] std::shared_ptr<HttpClient> createStoreClient() const;
    // The answer's "data" object.
    static QCoro::Task<JsonValue> fetchStorePayload(std::shared_ptr<HttpClient> client, QueryParameters parameters);

private:
    QString m_storeBaseUrl;
    QString m_platform;
    QString m_currentVersion;
};

} // namespace calyra
