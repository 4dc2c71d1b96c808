#pragma once

#include <QString>

namespace calyra {

enum class ThemeMode { Light, Dark, System };

// The stored name: "light", "dark" or "system".
[[nodiscard]] inline QString themeModeName(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::Light:
        return QStringLiteral("light");
    case ThemeMode::System:
        return QStringLiteral("system");
    case ThemeMode::Dark:
        break;
    }
    return QStringLiteral("dark");
}

// Anything but "light" and "system" is dark, the default.
[[nodiscard]] inline ThemeMode themeModeFromName(const QString &name)
{
    if (name == QLatin1String("light"))
        return ThemeMode::Light;
    if (name == QLatin1String("system"))
        return ThemeMode::System;
    return ThemeMode::Dark;
}

} // namespace calyra
