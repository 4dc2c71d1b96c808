#pragma once

#include "core/settings/theme_mode.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>

namespace calyra {

class SettingsRepository;

// The user's choice of light, dark or system theme, kept in the settings.
class ThemeModeController : public QObject
{
    Q_OBJECT
    /// The mode in force: "light", "dark" or "system". Writing it switches at once and stores it.
    Q_PROPERTY(QString mode READ modeName WRITE setModeName NOTIFY modeChanged)

public:
    // Starts with the stored mode.
    explicit ThemeModeController(SettingsRepository &settings, QObject *parent = nullptr);

    [[nodiscard]] ThemeMode mode() const { return m_mode; }
    [[nodiscard]] QString modeName() const { return themeModeName(m_mode); }

    // The new mode is in force at once; the task completes when it is stored and fails with the
    // write, leaving the mode changed for this run.
    QCoro::Task<> setMode(ThemeMode mode);

    // For the mode selector, which does not report a failed write. Unknown names are ignored.
    void setModeName(const QString &name);

Q_SIGNALS:
    void modeChanged();

private:
    SettingsRepository &m_settings;
    ThemeMode m_mode;
};

} // namespace calyra
