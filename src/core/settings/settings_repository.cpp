/*
 * Gives typed reads and writes of each persisted setting over the preference store, reading the
 * store again on every call instead of caching. The server address layers a run-only override over
 * the stored value and the build default. The two tokens are handed out only while the origin of
 * that address equals the origin recorded with them. Session writes start all their store tasks
 * first, then finishAuthWrites awaits them in order, emits authSessionChanged once and rethrows
 * the first failure. Other setters return the store's task directly.
 */
#include "core/settings/settings_repository.h"

#include "core/api/url_origin.h"
#include "core/settings/preference_store.h"
#include "core/settings/settings_keys.h"
#include "core/utils/clock.h"

#include "calyra/build_config.h"

#include <QPointer>

#include <limits>

namespace calyra {

namespace {

// Lifetime in seconds used when the server reports less than one second.
constexpr qint64 fallbackLifetimeSeconds = 900;

} // namespace

SettingsRepository::SettingsRepository(PreferenceStore &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
}

QString SettingsRepository::serverUrl() const
{
    if (!m_serverUrlOverride.isEmpty())
        return m_serverUrlOverride;
    return m_store.getString(keys::serverUrl).value_or(QString::fromUtf8(build::defaultServerUrl));
}

QCoro::Task<> SettingsRepository::setServerUrl(QString value)
{
    // The address is compared before and after, so the signal fires only on a visible change: with
    // an override of X and X then stored, nothing changes.
    const QString before = serverUrl();
    m_serverUrlOverride.clear();
    // The save is started before the second read, so serverUrl() already gives the new value when
    // listeners run, before the write has finished.
    auto saving = m_store.setString(keys::serverUrl, value);
    if (serverUrl() != before)
        Q_EMIT serverUrlChanged();
    co_await std::move(saving);
}

void SettingsRepository::setServerUrlOverride(QString url)
{
    const QString before = serverUrl();
    m_serverUrlOverride = std::move(url);
    if (serverUrl() != before)
        Q_EMIT serverUrlChanged();
}

std::optional<QString> SettingsRepository::authToken() const
{
    if (!tokensBelongToServer())
        return std::nullopt;
    return m_store.getString(keys::authToken);
}

std::optional<QString> SettingsRepository::refreshToken() const
{
    if (!tokensBelongToServer())
        return std::nullopt;
    return m_store.getString(keys::refreshToken);
}

QString SettingsRepository::tokenOrigin() const
{
    // Without a stored origin, the stored address counts, and never the override, so a run-only
    // override to another server hides such older tokens.
    if (const auto stored = m_store.getString(keys::tokenOrigin))
        return *stored;
    return serverOrigin(m_store.getString(keys::serverUrl).value_or(QString::fromUtf8(build::defaultServerUrl)));
}

bool SettingsRepository::tokensBelongToServer() const
{
    const QString current = serverOrigin(serverUrl());
    // An address with no origin never matches, not even an empty stored origin.
    return !current.isEmpty() && current == tokenOrigin();
}

std::optional<QDateTime> SettingsRepository::tokenExpiresAt() const
{
    const auto ms = m_store.getInt(keys::tokenExpiresAt);
    if (!ms)
        return std::nullopt;
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(*ms);
    // A stored number outside QDateTime's range gives none instead of an invalid time.
    return at.isValid() ? std::optional<QDateTime>(at) : std::nullopt;
}

// All four values change in memory before any of them is saved, so no reader sees a new token
// with the old expiry; a failed save does not stop the others.
QCoro::Task<> SettingsRepository::setAuthSession(QString accessToken, qint64 expiresInSeconds,
                                                 std::optional<QString> refreshToken, QString issuer)
{
    // An empty issuer means the server in force, override included.
    const QString origin = serverOrigin(issuer.isEmpty() ? serverUrl() : issuer);
    const qint64 now = Clock::nowMs();
    const qint64 lifetime = expiresInSeconds < 1 ? fallbackLifetimeSeconds : expiresInSeconds;
    // The lifetime is clamped so the sum cannot overflow qint64. With now = 5,000 and
    // expiresInSeconds = 0: lifetime 900, expiresAt = 5,000 + 900,000 = 905,000.
    const qint64 expiresAt = now + std::min(lifetime, (std::numeric_limits<qint64>::max() - now) / 1000) * 1000;

    std::vector<QCoro::Task<>> writes;
    // The origin goes first among the four writes, which are awaited in this order.
    writes.push_back(m_store.setString(keys::tokenOrigin, origin));
    writes.push_back(m_store.setString(keys::authToken, accessToken));
    // An empty refresh token removes the stored one instead of storing an empty string.
    if (refreshToken && !refreshToken->isEmpty())
        writes.push_back(m_store.setString(keys::refreshToken, *refreshToken));
    else
        writes.push_back(m_store.remove(keys::refreshToken));
    writes.push_back(m_store.setInt(keys::tokenExpiresAt, expiresAt));
    co_await finishAuthWrites(std::move(writes));
}

QCoro::Task<> SettingsRepository::clearAuthSession()
{
    std::vector<QCoro::Task<>> writes;
    writes.push_back(m_store.remove(keys::authToken));
    writes.push_back(m_store.remove(keys::refreshToken));
    writes.push_back(m_store.remove(keys::tokenExpiresAt));
    writes.push_back(m_store.remove(keys::tokenOrigin));
    co_await finishAuthWrites(std::move(writes));
}

QCoro::Task<> SettingsRepository::finishAuthWrites(std::vector<QCoro::Task<>> writes)
{
    // The repository may be destroyed while a write is awaited; the signal is then skipped, but
    // the error is still rethrown.
    QPointer<SettingsRepository> self(this);
    std::exception_ptr firstError;
    // Every write is awaited even after one fails, so a single failure does not abandon the rest;
    // only the first error is kept.
    for (auto &write : writes) {
        try {
            co_await std::move(write);
        } catch (...) {
            if (!firstError)
                firstError = std::current_exception();
        }
    }
    if (self)
        Q_EMIT self->authSessionChanged();
    if (firstError)
        std::rethrow_exception(firstError);
}

ThemeMode SettingsRepository::themeMode() const
{
    return themeModeFromName(m_store.getString(keys::themeMode).value_or(QString()));
}

QCoro::Task<> SettingsRepository::setThemeMode(ThemeMode mode)
{
    return m_store.setString(keys::themeMode, themeModeName(mode));
}

std::optional<QString> SettingsRepository::themeJson() const
{
    return m_store.getString(keys::themeJson);
}

QCoro::Task<> SettingsRepository::setThemeJson(QString value)
{
    return m_store.setString(keys::themeJson, std::move(value));
}

std::optional<QString> SettingsRepository::tesselSessionId() const
{
    return m_store.getString(keys::tesselSessionId);
}

QCoro::Task<> SettingsRepository::setTesselSessionId(std::optional<QString> id)
{
    if (id)
        return m_store.setString(keys::tesselSessionId, std::move(*id));
    return m_store.remove(keys::tesselSessionId);
}

QString SettingsRepository::getOrCreateTesselDeviceId()
{
    // A stored empty id counts as none and is replaced.
    if (const auto stored = m_store.getString(keys::tesselDeviceId); stored && !stored->isEmpty())
        return *stored;
    // For example "device-1234" when the clock reads 1,234 ms.
    QString id = QStringLiteral("device-%1").arg(Clock::nowMs());
    // Not awaited: the id is usable at once, and a failed save only means a new id next run.
    auto saving = m_store.setString(keys::tesselDeviceId, id);
    return id;
}

std::optional<QString> SettingsRepository::castLastDevice() const
{
    return m_store.getString(keys::castLastDevice);
}

QCoro::Task<> SettingsRepository::setCastLastDevice(QString value)
{
    // An empty value removes the key instead of storing an empty string.
    if (value.isEmpty())
        return m_store.remove(keys::castLastDevice);
    return m_store.setString(keys::castLastDevice, std::move(value));
}

bool SettingsRepository::secretsPersistent() const
{
    return m_store.secretsPersistent();
}

std::optional<QString> SettingsRepository::takeSecretsNotice()
{
    return m_store.takeSecretsNotice();
}

} // namespace calyra
