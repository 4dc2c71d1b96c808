#include "core/utils/dev_server.h"

#include "calyra/build_config.h"

#include <QUrl>

namespace calyra {

bool isDevServer(const QString &serverUrl)
{
    QString s = serverUrl.trimmed();
    if (s.isEmpty())
        return false;
    if (!s.contains(QLatin1String("://")))
        s.prepend(QLatin1String("https://"));
    const QUrl url(s, QUrl::TolerantMode);
    const QString host = url.isValid() ? url.host().toLower() : QString();
    // An unset development host must not match URLs that have no host at all.
    if (host.isEmpty())
        return false;
    return host == QString::fromUtf8(build::devServerHost).toLower() || host == QLatin1String("localhost")
        || host == QLatin1String("127.0.0.1");
}

} // namespace calyra
