#pragma once

#include "core/update/update_info.h"
#include "features/update/update_prompt_controller.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace calyra {

class HttpClientProvider;
class Router;
class SessionState;
class SettingsRepository;
class ThemeModeController;

// The profile page's state and actions: the server address, the theme choice, the update check
// and signing out. It lives as long as the page; `shown` tells whether the page is the one on
// screen, which messages, navigations and the opening of a downloaded update wait for.
class SettingsScreenController : public QObject
{
    Q_OBJECT
    /// True while the page is the one its stack shows.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    /// The address field's first text: the stored server address, or the default one.
    Q_PROPERTY(QString initialServerUrl READ initialServerUrl CONSTANT)
    /// The build's default server address, the field's hint.
    Q_PROPERTY(QString defaultServerUrl READ defaultServerUrl CONSTANT)
    /// The theme mode in force: "light", "dark" or "system".
    Q_PROPERTY(QString themeMode READ themeMode NOTIFY themeModeChanged)
    /// True while a non-empty access token is stored.
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)
    /// "Version 1.2.0+42", or "Version…" while the version is unknown.
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    /// True from the update button's press until the check has answered.
    Q_PROPERTY(bool checkingUpdate READ checkingUpdate NOTIFY updateChanged)
    /// The last check's failure in the user's words; empty when it did not fail.
    Q_PROPERTY(QString updateError READ updateError NOTIFY updateChanged)
    /// True when the last check gave a record to show.
    Q_PROPERTY(bool hasUpdateInfo READ hasUpdateInfo NOTIFY updateChanged)
    /// "Mise à jour disponible" or "Calyra est à jour".
    Q_PROPERTY(QString updateTitle READ updateTitle NOTIFY updateChanged)
    /// "Dernière version : 2.1.0"; empty when the store gave no version.
    Q_PROPERTY(QString latestVersionText READ latestVersionText NOTIFY updateChanged)
    /// The store's release notes; empty when there are none.
    Q_PROPERTY(QString releaseNotes READ releaseNotes NOTIFY updateChanged)
    /// True when a build is offered with an address to download it from.
    Q_PROPERTY(bool canDownload READ canDownload NOTIFY updateChanged)

public:
    static constexpr int messageMs = 4000;

    struct Services
    {
        SettingsRepository &settings;
        HttpClientProvider &clients;
        SessionState &session;
        Router &router;
        ThemeModeController &themeMode;
        UpdatePromptController &updates;
        UpdatePromptController::Check checkForUpdate;
    };

    explicit SettingsScreenController(Services services, QObject *parent = nullptr);
    ~SettingsScreenController() override;

    [[nodiscard]] bool shown() const { return m_shown; }
    void setShown(bool shown);
    [[nodiscard]] QString initialServerUrl() const { return m_initialServerUrl; }
    [[nodiscard]] static QString defaultServerUrl();
    [[nodiscard]] QString themeMode() const;
    [[nodiscard]] bool signedIn() const;
    [[nodiscard]] QString versionText() const { return m_versionText; }
    [[nodiscard]] bool checkingUpdate() const { return m_checkingUpdate; }
    [[nodiscard]] QString updateError() const { return m_updateError.value_or(QString()); }
    [[nodiscard]] bool hasUpdateInfo() const { return m_updateInfo.has_value(); }
    [[nodiscard]] QString updateTitle() const;
    [[nodiscard]] QString latestVersionText() const;
    [[nodiscard]] QString releaseNotes() const;
    [[nodiscard]] bool canDownload() const;
    [[nodiscard]] const std::optional<UpdateInfo> &updateInfo() const { return m_updateInfo; }

    // "Version " + version + "+" + build number; "Version…" without a version.
    [[nodiscard]] static QString versionTextOf(const QString &version, const QString &buildNumber);

    // Stores the trimmed address, even when unchanged, and rebuilds the HTTP client; a blank
    // text does nothing.
    QCoro::Task<> saveServerUrl(QString text);
    // Asks the update store; the page then shows the record, or the failure.
    QCoro::Task<> checkUpdate();
    // Removes the stored session without asking the server and leaves for the login screen.
    QCoro::Task<> logout();
    // The download dialog for the offered build, then the verified file opened by the system.
    QCoro::Task<> download();

    // The page's buttons.
    Q_INVOKABLE void save(const QString &text);
    // Stores the mode even when it is the one in force.
    Q_INVOKABLE void chooseThemeMode(const QString &mode);
    Q_INVOKABLE void check();
    Q_INVOKABLE void downloadUpdate();
    Q_INVOKABLE void signOut();
    Q_INVOKABLE void signIn();

Q_SIGNALS:
    void shownChanged();
    void themeModeChanged();
    void signedInChanged();
    void updateChanged();
    // A short note for the window's message bar.
    void messageRequested(const QString &text, int durationMs);

private:
    SettingsRepository &m_settings;
    HttpClientProvider &m_clients;
    SessionState &m_session;
    Router &m_router;
    ThemeModeController &m_themeMode;
    QPointer<UpdatePromptController> m_updates;
    UpdatePromptController::Check m_checkForUpdate;
    bool m_shown = true;
    QString m_initialServerUrl;
    QString m_versionText;
    bool m_checkingUpdate = false;
    std::optional<QString> m_updateError;
    std::optional<UpdateInfo> m_updateInfo;
};

} // namespace calyra
