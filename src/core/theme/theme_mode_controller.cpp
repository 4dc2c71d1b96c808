#include "core/theme/theme_mode_controller.h"

#include "core/settings/settings_repository.h"

namespace calyra {

namespace {

QCoro::Task<> ignoringFailure(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        // The mode stays in force for this run; the selector has no way to report the write.
    }
}

} // namespace

ThemeModeController::ThemeModeController(SettingsRepository &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_mode(settings.themeMode())
{
}

QCoro::Task<> ThemeModeController::setMode(ThemeMode mode)
{
    if (mode != m_mode) {
        m_mode = mode;
        Q_EMIT modeChanged();
    }
    return m_settings.setThemeMode(mode);
}

void ThemeModeController::setModeName(const QString &name)
{
    ThemeMode mode;
    if (name == QLatin1String("light"))
        mode = ThemeMode::Light;
    else if (name == QLatin1String("dark"))
        mode = ThemeMode::Dark;
    else if (name == QLatin1String("system"))
        mode = ThemeMode::System;
    else
        return;
    ignoringFailure(setMode(mode));
}

} // namespace calyra
