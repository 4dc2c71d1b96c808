/*
 * Handles the login screen's actions using the shared settings, client provider, sign-in
 * controller, session and router, all held by reference. signIn starts startSso without awaiting
 * it. startSso first runs saveServerIfChanged, then starts the browser sign-in. Each await is
 * followed by a QPointer check, so a controller destroyed in the meantime touches nothing more.
 */
#include "features/auth/login_controller.h"

#include "calyra/build_config.h"
#include "core/api/http_client_provider.h"
#include "core/navigation/router.h"
#include "core/session/session_state.h"
#include "core/settings/settings_repository.h"
#include "features/auth/sso_controller.h"

#include <QPointer>
#include <QUrl>

namespace calyra {

LoginController::LoginController(SettingsRepository &settings, HttpClientProvider &clients, SsoController &sso,
                                 SessionState &session, Router &router, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_clients(clients)
    , m_sso(sso)
    , m_session(session)
    , m_router(router)
{
    // Forwarded so that serverUrl and displayServer both refresh when the stored address changes.
    connect(&m_settings, &SettingsRepository::serverUrlChanged, this, &LoginController::serverUrlChanged);
}

QString LoginController::serverUrl() const
{
    return m_settings.serverUrl();
}

QString LoginController::defaultServerUrl()
{
    return QString::fromUtf8(build::defaultServerUrl);
}

QString LoginController::displayUrl(const QString &url)
{
    QString trimmed = url.trimmed();
    if (!trimmed.isEmpty())
        return trimmed;
    return QUrl(defaultServerUrl()).host();
}

QCoro::Task<> LoginController::saveServerIfChanged(bool changeServer, QString text)
{
    const QString trimmed = text.trimmed();
    if (!changeServer || trimmed.isEmpty() || trimmed == m_settings.serverUrl())
        co_return;
    QPointer<LoginController> self(this);
    try {
        co_await m_settings.setServerUrl(trimmed);
    } catch (...) {
        // Not saved for the next run, but in force for this one: sign in against it anyway.
    }
    if (self)
        m_clients.invalidate();
}

QCoro::Task<> LoginController::startSso(bool changeServer, QString text)
{
    QPointer<LoginController> self(this);
    co_await saveServerIfChanged(changeServer, text);
    if (self)
        co_await m_sso.start();
}

// The task is dropped rather than awaited, so the caller returns at once while the sign-in runs
// on.
void LoginController::signIn(bool changeServer, const QString &text)
{
    (void)startSso(changeServer, text);
}

void LoginController::back()
{
    m_sso.reset();
    m_session.setRequireLogin(false);
    m_router.goNamed(QStringLiteral("splash"));
}

} // namespace calyra
