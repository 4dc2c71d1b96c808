#pragma once

#include <QString>

namespace calyra {

// The application's own version and build number, as the platform knows them.
struct AppVersion
{
    QString version;
    QString buildNumber;

    // The version the application object announces, else the one this build was configured with.
    [[nodiscard]] static AppVersion current();
};

} // namespace calyra
