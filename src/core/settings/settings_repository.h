#pragma once

#include "core/settings/theme_mode.h"

#include <qcoro/qcorotask.h>

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace calyra {

class PreferenceStore;

// The one owner of every persisted setting: typed access over the opened preference store, which
// outlives it. Caches nothing itself.
class SettingsRepository : public QObject
{
    Q_OBJECT

public:
    explicit SettingsRepository(PreferenceStore &store, QObject *parent = nullptr);

    // The override when one is set, else the stored address as stored, else the build's default.
    [[nodiscard]] QString serverUrl() const;
    // Stores `value` unchanged (callers trim) and drops any override.
    QCoro::Task<> setServerUrl(QString value);
    // For this run only, nothing is written; an empty value removes the override.
    void setServerUrlOverride(QString url);

    // The two tokens, only while the server in force is the one that issued them: a changed
    // server address must never receive the session of another.
    [[nodiscard]] std::optional<QString> authToken() const;
    [[nodiscard]] std::optional<QString> refreshToken() const;
    // The origin the stored tokens were issued by; a session stored before origins were kept
    // belongs to the stored server address.
    [[nodiscard]] QString tokenOrigin() const;
    // Local time; none when absent or unreadable.
    [[nodiscard]] std::optional<QDateTime> tokenExpiresAt() const;
    // A lifetime below one second counts as 900 seconds; an absent or empty refresh token removes
    // the stored one. `issuer` is the address the tokens came from; empty means the server in
    // force.
    QCoro::Task<> setAuthSession(QString accessToken, qint64 expiresInSeconds, std::optional<QString> refreshToken,
                                 QString issuer = {});
    QCoro::Task<> clearAuthSession();

    [[nodiscard]] ThemeMode themeMode() const;
    QCoro::Task<> setThemeMode(ThemeMode mode);

    [[nodiscard]] std::optional<QString> themeJson() const;
    QCoro::Task<> setThemeJson(QString value);

    [[nodiscard]] std::optional<QString> tesselSessionId() const;
    // None removes the stored id.
    QCoro::Task<> setTesselSessionId(std::optional<QString> id);
    // Not random: "device-" and the current time in milliseconds, kept from the first use on.
    QString getOrCreateTesselDeviceId();

    [[nodiscard]] std::optional<QString> castLastDevice() const;
    // An empty value removes the stored device.
    QCoro::Task<> setCastLastDevice(QString value);

    // False when the keyring was unusable: sign-in is not remembered after this run.
    [[nodiscard]] bool secretsPersistent() const;
    // The notice to show once about it; none afterwards or when the keyring works.
    [[nodiscard]] std::optional<QString> takeSecretsNotice();

Q_SIGNALS:
    void serverUrlChanged();
    void authSessionChanged();

private:
    [[nodiscard]] bool tokensBelongToServer() const;
    QCoro::Task<> finishAuthWrites(std::vector<QCoro::Task<>> writes);

    PreferenceStore &m_store;
    QString m_serverUrlOverride;
};

} // namespace calyra
