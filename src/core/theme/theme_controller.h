#pragma once

#include "core/theme/color_scheme.h"
#include "core/theme/theme_palette.h"

#include <qcoro/qcorotask.h>

#include <QObject>

namespace calyra {

class HttpClientProvider;
class SettingsRepository;
class ThemeSyncService;

// Holds the palette in force (the default one at first) and replaces it from the cache or the
// server. The dark theme is rebuilt from every new palette.
class ThemeController : public QObject
{
    Q_OBJECT
    /// The palette in force.
    Q_PROPERTY(calyra::ThemePalette palette READ palette NOTIFY paletteChanged)
    /// The dark colour scheme derived from the palette in force.
    Q_PROPERTY(calyra::ColorScheme darkScheme READ darkScheme NOTIFY paletteChanged)

public:
    ThemeController(HttpClientProvider &clients, SettingsRepository &settings, QObject *parent = nullptr);

    [[nodiscard]] const ThemePalette &palette() const { return m_palette; }
    [[nodiscard]] ColorScheme darkScheme() const;

    // Each sets the palette when it finishes; when both overlap, the last to finish decides.
    QCoro::Task<> initFromCache();
    // Fails only when the cache write fails, and then leaves the palette unchanged.
    QCoro::Task<> syncFromApi();

Q_SIGNALS:
    void paletteChanged();

private:
    // The service of the current HTTP client; a rebuilt client gives a new one.
    [[nodiscard]] ThemeSyncService service() const;
    void setPalette(const ThemePalette &palette);

    HttpClientProvider &m_clients;
    SettingsRepository &m_settings;
    ThemePalette m_palette;
};

} // namespace calyra
