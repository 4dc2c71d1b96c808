#pragma once

#include "core/theme/theme_palette.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace calyra {

class HttpClient;
class SettingsRepository;

// Brings the palette from the server, falling back to the bootstrap's "theme", then to the
// cached palette, then to the default one. Only a palette that came from the server is cached.
// A small value: a new one is made for each client the application builds.
class ThemeSyncService
{
public:
    ThemeSyncService(std::shared_ptr<HttpClient> client, SettingsRepository &settings);

    // Fails only when the cache write fails; network and format failures become fallbacks.
    [[nodiscard]] QCoro::Task<ThemePalette> syncFromApi() const;
    [[nodiscard]] QCoro::Task<ThemePalette> loadCachedOrFallback() const;

    // The cached palette, or the default one when the cache is absent, empty or corrupt.
    [[nodiscard]] ThemePalette cachedOrFallback() const;

private:
    static ThemePalette cachedPalette(const SettingsRepository &settings);
    static QCoro::Task<ThemePalette> sync(std::shared_ptr<HttpClient> client, SettingsRepository *settings);
    static QCoro::Task<std::optional<ThemePalette>> fromThemeEndpoint(std::shared_ptr<HttpClient> client);
    static QCoro::Task<std::optional<ThemePalette>> fromBootstrap(std::shared_ptr<HttpClient> client);

    std::shared_ptr<HttpClient> m_client;
    SettingsRepository *m_settings;
};

} // namespace calyra
