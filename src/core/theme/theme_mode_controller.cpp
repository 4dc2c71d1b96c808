/*
 * Keeps the chosen mode and whether it gives the dark theme. Both the desktop preference object
 * and Qt's colour notice call updateDark, which recomputes and emits darkChanged only on a real
 * change. setMode applies a mode at once, then returns the settings write; setModeName parses a
 * name and drops any write failure.
 */
#include "core/theme/theme_mode_controller.h"

#include "core/platform/desktop_color_scheme.h"
#include "core/settings/settings_repository.h"

#include <QGuiApplication>
#include <QPalette>
#include <QStyleHints>

namespace calyra {

namespace {

// What decides when the desktop states no preference.
bool paletteLooksDark()
{
    // Without an application object there is no palette to ask, so light is assumed.
    if (!qGuiApp)
        return false;
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    return QGuiApplication::styleHints()->colorScheme() == Qt::ColorScheme::Dark;
#else
    // Window lightness runs from 0 to 255; below the midpoint counts as dark.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
#endif
}

// Swallows the task's exception so a failed settings write never escapes the selector's call.
QCoro::Task<> ignoringFailure(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        // The mode stays in force for this run; the selector has no way to report the write.
    }
}

} // namespace

ThemeModeController::ThemeModeController(SettingsRepository &settings, DesktopColorScheme *desktop, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_desktop(desktop)
    , m_mode(settings.themeMode())
{
    if (m_desktop)
        connect(m_desktop, &DesktopColorScheme::preferenceChanged, this, &ThemeModeController::updateDark);
    if (qGuiApp) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
        connect(QGuiApplication::styleHints(), &QStyleHints::colorSchemeChanged, this,
                &ThemeModeController::updateDark);
#else
        // The one notice of a desktop colour change Qt 6.4 gives without filtering every event.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        connect(qGuiApp, &QGuiApplication::paletteChanged, this, &ThemeModeController::updateDark);
        QT_WARNING_POP
#endif
    }
    // Computed after the connections, replacing the header's default of true.
    m_dark = darkInForce();
}

bool ThemeModeController::systemPrefersDark() const
{
    // A null desktop acts like one that states no preference.
    switch (m_desktop ? m_desktop->preference() : DesktopColorScheme::Preference::None) {
    case DesktopColorScheme::Preference::Dark:
        return true;
    case DesktopColorScheme::Preference::Light:
        return false;
    case DesktopColorScheme::Preference::None:
        break;
    }
    return paletteLooksDark();
}

bool ThemeModeController::darkInForce() const
{
    // Light and dark ignore the desktop entirely; only system asks it.
    return m_mode == ThemeMode::System ? systemPrefersDark() : m_mode == ThemeMode::Dark;
}

void ThemeModeController::updateDark()
{
    const bool dark = darkInForce();
    if (dark == m_dark)
        return;
    m_dark = dark;
    Q_EMIT darkChanged();
}

QCoro::Task<> ThemeModeController::setMode(ThemeMode mode)
{
    // modeChanged fires before darkChanged. An unchanged mode emits nothing but is still written.
    if (mode != m_mode) {
        m_mode = mode;
        Q_EMIT modeChanged();
        updateDark();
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
