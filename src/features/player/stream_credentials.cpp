/*
 * Works out the headers a stream request should carry. It swaps only the Authorization value for
 * the token stored now and keeps every other header. renewStreamCredentials first tries a token
 * that changed since the queue was built. It asks the refresh service only when the refused token
 * is still the stored one.
 */
#include "features/player/stream_credentials.h"

#include "core/session/auth_refresh_service.h"
#include "core/settings/settings_repository.h"
#include "core/utils/media_urls.h"

namespace calyra {

namespace {

const QString authorizationKey = QStringLiteral("Authorization");

// Headers come from the stored server address and token for the refused URL. An empty result gives
// none.
std::optional<QMap<QString, QString>> withCurrentToken(const SettingsRepository &settings, const AudioSource &refused)
{
    const QMap<QString, QString> current = mediaRequestHeaders(settings.serverUrl(), settings.authToken(), refused.url);
    if (current.isEmpty())
        return std::nullopt;
    QMap<QString, QString> headers = refused.headers;
    // Only Authorization is replaced; every other header of the refused source is kept as it was.
    headers.insert(authorizationKey, current.value(authorizationKey));
    return headers;
}

} // namespace

QMap<QString, QString> currentStreamCredentials(const SettingsRepository &settings, const AudioSource &source)
{
    // A stream sent without a token has no token to update, so its headers go out unchanged.
    if (!source.headers.contains(authorizationKey))
        return source.headers;
    return withCurrentToken(settings, source).value_or(source.headers);
}

QCoro::Task<std::optional<QMap<QString, QString>>>
renewStreamCredentials(SettingsRepository &settings, AuthRefreshService &refreshService, AudioSource refused)
{
    std::optional<QMap<QString, QString>> headers = withCurrentToken(settings, refused);
    if (!headers)
        co_return std::nullopt;
    // Another part of the app stored a new token since this queue was built, so that token is
    // tried before asking the server.
    if (headers->value(authorizationKey) != refused.headers.value(authorizationKey))
        co_return headers;
    const AuthRefreshResult result = co_await refreshService.refresh(true);
    if (result != AuthRefreshResult::refreshed && result != AuthRefreshResult::stillValid)
        co_return std::nullopt;
    // Headers are read again after the refresh; on stillValid this can give back the token that
    // was just refused.
    co_return withCurrentToken(settings, refused);
}

} // namespace calyra
