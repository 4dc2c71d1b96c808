#pragma once

#include "core/settings/theme_mode.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>

namespace calyra {

class DesktopColorScheme;
class SettingsRepository;

// The user's choice of light, dark or system theme, kept in the settings, and which of the two
// themes it gives: with "system", the one the desktop prefers.
class ThemeModeController : public QObject
{
    Q_OBJECT
    /// The mode in force: "light", "dark" or "system". Writing it switches at once and stores it.
    Q_PROPERTY(QString mode READ modeName WRITE setModeName NOTIFY modeChanged)
    /// True when the mode in force gives the dark theme.
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)

public:
    // Starts with the stored mode. `desktop` (may be null) says what the desktop prefers; where
    // it states nothing, the window palette's lightness decides. It must outlive this object.
    explicit ThemeModeController(SettingsRepository &settings, DesktopColorScheme *desktop = nullptr,
                                 QObject *parent = nullptr);

    [[nodiscard]] ThemeMode mode() const { return m_mode; }
    [[nodiscard]] QString modeName() const { return themeModeName(m_mode); }
    [[nodiscard]] bool dark() const { return m_dark; }

    // The new mode is in force at once; the task completes when it is stored and fails with the
    // write, leaving the mode changed for this run.
    QCoro::Task<> setMode(ThemeMode mode);

    // For the mode selector, which does not report a failed write. Unknown names are ignored.
    void setModeName(const QString &name);

Q_SIGNALS:
    void modeChanged();
    void darkChanged();

private:
    [[nodiscard]] bool systemPrefersDark() const;
    [[nodiscard]] bool darkInForce() const;
    void updateDark();

    SettingsRepository &m_settings;
    DesktopColorScheme *m_desktop;
    ThemeMode m_mode;
    bool m_dark = true;
};

} // namespace calyra
