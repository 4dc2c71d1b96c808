/*
 * Backs the settings page and runs each of its actions as a coroutine started by a button and
 * never awaited. Each coroutine keeps a QPointer to itself and copies the references it needs
 * before its first await. After the await it touches the page only if that pointer is still set
 * and the page is shown. Update results are kept in m_updateInfo and m_updateError, and all update
 * properties are announced through updateChanged.
 */
#include "features/settings/settings_screen_controller.h"

#include "calyra/build_config.h"
#include "core/api/http_client_provider.h"
#include "core/navigation/router.h"
#include "core/platform/app_version.h"
#include "core/session/session_state.h"
#include "core/settings/settings_repository.h"
#include "core/theme/theme_mode_controller.h"
#include "core/update/update_check_exception.h"

namespace calyra {

namespace {

// The exception is thrown again so that its type can be matched. An UpdateCheckException brings
// its own message; any other failure gets the generic text.
QString checkFailureText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const UpdateCheckException &failure) {
        return failure.message();
    } catch (...) {
        return SettingsScreenController::tr("Impossible de vérifier les mises à jour.");
    }
}

} // namespace

// The server address is read once here, and the initialServerUrl property is CONSTANT, so saving
// later does not change the field's first text.
SettingsScreenController::SettingsScreenController(Services services, QObject *parent)
    : QObject(parent)
    , m_settings(services.settings)
    , m_clients(services.clients)
    , m_session(services.session)
    , m_router(services.router)
    , m_themeMode(services.themeMode)
    , m_updates(&services.updates)
    , m_checkForUpdate(std::move(services.checkForUpdate))
    , m_initialServerUrl(m_settings.serverUrl())
{
    const AppVersion version = AppVersion::current();
    m_versionText = versionTextOf(version.version, version.buildNumber);
    // The theme and session signals are passed straight on, so the page's bindings follow changes
    // made anywhere in the app.
    connect(&m_themeMode, &ThemeModeController::modeChanged, this, &SettingsScreenController::themeModeChanged);
    connect(&m_session, &SessionState::authTokenChanged, this, &SettingsScreenController::signedInChanged);
}

SettingsScreenController::~SettingsScreenController() = default;

void SettingsScreenController::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    Q_EMIT shownChanged();
}

QString SettingsScreenController::defaultServerUrl()
{
    return QString::fromUtf8(build::defaultServerUrl);
}

QString SettingsScreenController::themeMode() const
{
    return m_themeMode.modeName();
}

bool SettingsScreenController::signedIn() const
{
    return m_session.signedIn();
}

// For example, "1.2.0" and "42" give "Version 1.2.0+42". An empty version gives "Version…"
// whatever the build number is.
QString SettingsScreenController::versionTextOf(const QString &version, const QString &buildNumber)
{
    if (version.isEmpty())
        return tr("Version…");
    return tr("Version %1+%2").arg(version, buildNumber);
}

QString SettingsScreenController::updateTitle() const
{
    // Empty until a check has brought a record, so the page can hide the title before the first
    // check.
    if (!m_updateInfo)
        return {};
    return m_updateInfo->available ? tr("Mise à jour disponible") : tr("Calyra est à jour");
}

QString SettingsScreenController::latestVersionText() const
{
    if (!m_updateInfo || !m_updateInfo->version)
        return {};
    return tr("Dernière version : %1").arg(*m_updateInfo->version);
}

QString SettingsScreenController::releaseNotes() const
{
    return m_updateInfo ? m_updateInfo->releaseNotes.value_or(QString()) : QString();
}

bool SettingsScreenController::canDownload() const
{
    // An offered build with no downloadUrl cannot be downloaded, so the button stays disabled.
    return m_updateInfo && m_updateInfo->available && m_updateInfo->downloadUrl;
}

QCoro::Task<> SettingsScreenController::saveServerUrl(QString text)
{
    const QString url = text.trimmed();
    // Text made only of spaces trims to empty, so nothing is stored.
    if (url.isEmpty())
        co_return;
    QPointer<SettingsScreenController> self(this);
    // Taken before the await, so that after it the client is rebuilt without reading members of a
    // controller that may have been destroyed.
    HttpClientProvider &clients = m_clients;
    try {
        co_await m_settings.setServerUrl(url);
    } catch (...) {
        // Not kept for the next run, but in force for this one.
    }
    // Runs even when storing failed, so requests in this run go to the new address.
    clients.invalidate();
    if (self && self->m_shown)
        Q_EMIT self->messageRequested(tr("Serveur Orvane mis à jour."), messageMs);
}

// The page's state follows the answer as long as the page exists, so a page that was covered
// meanwhile does not come back stuck on "Vérification…".
QCoro::Task<> SettingsScreenController::checkUpdate()
{
    QPointer<SettingsScreenController> self(this);
    m_checkingUpdate = true;
    // The earlier record is kept while checking. A failure then shows its error beside the last
    // record that succeeded.
    m_updateError.reset();
    Q_EMIT updateChanged();

    std::optional<UpdateInfo> info;
    std::exception_ptr failure;
    try {
        // The callable is copied so that it outlives the await even if this controller is
        // destroyed while waiting.
        const UpdatePromptController::Check check = m_checkForUpdate;
        info = co_await check();
    } catch (...) {
        failure = std::current_exception();
    }
    // When the page is gone there is nothing to update, and the result is dropped.
    if (!self)
        co_return;
    if (failure)
        self->m_updateError = checkFailureText(failure);
    else
        self->m_updateInfo = std::move(info);
    self->m_checkingUpdate = false;
    Q_EMIT self->updateChanged();
}

QCoro::Task<> SettingsScreenController::logout()
{
    QPointer<SettingsScreenController> self(this);
    SettingsRepository &settings = m_settings;
    HttpClientProvider &clients = m_clients;
    SessionState &session = m_session;
    try {
        // The local session is cleared without asking the server, whatever the stored removal
        // gives.
        co_await settings.clearAuthSession();
    } catch (...) {
        // A keyring that refused the removal still loses the session for this run below.
    }
    clients.invalidate();
    // The token is dropped and login is required even when the page is gone, so signing out always
    // ends the session for this run.
    session.invalidateAuthToken();
    session.setRequireLogin(true);
    if (self && self->m_shown)
        self->m_router.goNamed(QStringLiteral("login"));
}

QCoro::Task<> SettingsScreenController::download()
{
    if (!canDownload() || !m_updates)
        co_return;
    QPointer<SettingsScreenController> self(this);
    // The download checks this just before it opens the file, so a page that was left or destroyed
    // meanwhile does not open it.
    const std::function<bool()> stillShown = [self] { return self && self->m_shown; };
    co_await m_updates->downloadAndOpen(*m_updateInfo, stillShown);
}

void SettingsScreenController::save(const QString &text)
{
    (void)saveServerUrl(text);
}

void SettingsScreenController::chooseThemeMode(const QString &mode)
{
    m_themeMode.setModeName(mode);
}

void SettingsScreenController::check()
{
    (void)checkUpdate();
}

void SettingsScreenController::downloadUpdate()
{
    (void)download();
}

void SettingsScreenController::signOut()
{
    (void)logout();
}

void SettingsScreenController::signIn()
{
    // Unlike after signing out, this navigation does not wait for the page to be shown.
    m_router.goNamed(QStringLiteral("login"));
}

} // namespace calyra
