#include "core/api/base_url.h"

#include "calyra/build_config.h"

namespace calyra {

QString normalizeBaseUrl(const QString &url)
{
    QString trimmed = url.trimmed();
    if (trimmed.isEmpty())
        return QString::fromUtf8(build::defaultServerUrl);
    if (trimmed.startsWith(QLatin1String("http://")) || trimmed.startsWith(QLatin1String("https://")))
        return trimmed;
    return QStringLiteral("https://") + trimmed;
}

} // namespace calyra
