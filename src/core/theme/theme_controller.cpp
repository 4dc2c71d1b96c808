#include "core/theme/theme_controller.h"

#include "core/api/http_client_provider.h"
#include "core/theme/calyra_colors.h"
#include "core/theme/theme_sync_service.h"

#include <QPointer>

namespace calyra {

ThemeController::ThemeController(HttpClientProvider &clients, SettingsRepository &settings, QObject *parent)
    : QObject(parent)
    , m_clients(clients)
    , m_settings(settings)
{
}

ColorScheme ThemeController::darkScheme() const
{
    return CalyraColors::darkFromPalette(m_palette);
}

ThemeSyncService ThemeController::service() const
{
    return ThemeSyncService(m_clients.client(), m_settings);
}

QCoro::Task<> ThemeController::initFromCache()
{
    QPointer<ThemeController> self(this);
    // Named: g++ 12 destroys brace-initialised temporaries of a co_await expression twice, and
    // a named service stays safe whatever its construction becomes.
    const ThemeSyncService sync = service();
    const ThemePalette palette = co_await sync.loadCachedOrFallback();
    if (self)
        setPalette(palette);
}

QCoro::Task<> ThemeController::syncFromApi()
{
    QPointer<ThemeController> self(this);
    // Named: g++ 12 destroys brace-initialised temporaries of a co_await expression twice, and
    // a named service stays safe whatever its construction becomes.
    const ThemeSyncService sync = service();
    const ThemePalette palette = co_await sync.syncFromApi();
    if (self)
        setPalette(palette);
}

void ThemeController::setPalette(const ThemePalette &palette)
{
    if (palette == m_palette)
        return;
    m_palette = palette;
    Q_EMIT paletteChanged();
}

} // namespace calyra
