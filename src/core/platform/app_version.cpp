/*
 * Pairs the version the application object reports, else the build-configured one, with the
 * build-configured build number.
 */
#include "core/platform/app_version.h"

#include "calyra/build_config.h"

#include <QCoreApplication>

namespace calyra {

AppVersion AppVersion::current()
{
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = QString::fromUtf8(build::version);
    return {version, QString::fromUtf8(build::buildNumber)};
}

} // namespace calyra
