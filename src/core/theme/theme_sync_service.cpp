/*
 * Gets the palette through a chain of sources: the theme endpoint, then the bootstrap answer's
 * "theme" object, then the palette cached in settings, then the default. `sync` drives the chain,
 * and each network step catches its own exceptions and yields an empty optional, so only the cache
 * write can fail the task. A palette from either network source is written back as ordered JSON
 * bytes before it is returned, and that is what `cachedPalette` later reads. The public methods
 * pass the shared client and the settings pointer to static functions, so the settings repository
 * must outlive any running task.
 */
#include "core/theme/theme_sync_service.h"

#include "core/api/http_client.h"
#include "core/settings/settings_repository.h"

namespace calyra {

namespace {

const QString themePath = QStringLiteral("/api/calyra/apps/v2/theme");
const QString bootstrapPath = QStringLiteral("/api/calyra/apps/v2/bootstrap");

} // namespace

ThemeSyncService::ThemeSyncService(std::shared_ptr<HttpClient> client, SettingsRepository &settings)
    : m_client(std::move(client))
    , m_settings(&settings)
{
}

QCoro::Task<ThemePalette> ThemeSyncService::syncFromApi() const
{
    // Static with copied arguments: the task does not depend on this small object staying alive.
    return sync(m_client, m_settings);
}

QCoro::Task<ThemePalette> ThemeSyncService::loadCachedOrFallback() const
{
    // Completes without suspending, because the cache read is synchronous.
    co_return cachedOrFallback();
}

ThemePalette ThemeSyncService::cachedOrFallback() const
{
    return cachedPalette(*m_settings);
}

ThemePalette ThemeSyncService::cachedPalette(const SettingsRepository &settings)
{
    const std::optional<QString> cached = settings.themeJson();
    // A missing cache and an empty string both mean the default palette, and neither is parsed.
    if (!cached || cached->isEmpty())
        return ThemePalette();
    // A corrupt or non-object cache gives the default, like an absent one, and is never reported.
    const auto document = JsonValue::tryParse(cached->toUtf8());
    if (!document || !document->isObject())
        return ThemePalette();
    return ThemePalette::fromJson(*document);
}

QCoro::Task<ThemePalette> ThemeSyncService::sync(std::shared_ptr<HttpClient> client, SettingsRepository *settings)
{
    // The bootstrap is asked only when the theme endpoint failed or answered with something other
    // than an object.
    std::optional<ThemePalette> palette = co_await fromThemeEndpoint(client);
    if (!palette)
        palette = co_await fromBootstrap(client);
    if (palette) {
        // Awaited before returning, so a failed write fails the whole sync even though a palette
        // was fetched.
        co_await settings->setThemeJson(QString::fromUtf8(palette->toJsonBytes()));
        co_return *palette;
    }
    // Neither source gave a palette: the last one an earlier sync cached, or the default.
    co_return cachedPalette(*settings);
}

QCoro::Task<std::optional<ThemePalette>> ThemeSyncService::fromThemeEndpoint(std::shared_ptr<HttpClient> client)
{
    try {
        const HttpResponse response = co_await client->get(themePath);
        if (response.data.isObject())
            co_return ThemePalette::fromJson(response.data);
    } catch (...) {
        // Any failure here only means: try the next source.
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<ThemePalette>> ThemeSyncService::fromBootstrap(std::shared_ptr<HttpClient> client)
{
    try {
        const HttpResponse response = co_await client->get(bootstrapPath);
        // The body and its "theme" member must both be objects, so a bootstrap without a theme
        // falls through to nullopt.
        const JsonValue theme = response.data["theme"];
        if (response.data.isObject() && theme.isObject())
            co_return ThemePalette::fromJson(theme);
    } catch (...) {
        // As above: a failed bootstrap is one fallback fewer, not an error of the sync.
    }
    co_return std::nullopt;
}

} // namespace calyra
