/*
 * Gives QML one C++-owned singleton through which it reaches the run's services. QML's create()
 * and C++ both get the same instance, install() hands it a composition root, and each service
 * getter reads through that root, returning null until one is installed. setRoot drops the
 * previous root's connections and theme, builds an AppTheme from the new root's theme controllers,
 * and relays the session's token changes and the settings' server address changes as this object's
 * notify signals. applyCachedPalette acts at most once per installed root.
 */
#include "app/app_bridge.h"

#include "app/app_theme.h"
#include "app/composition_root.h"
#include "app/frame_log.h"
#include "core/navigation/router.h"
#include "core/session/session_state.h"
#include "core/settings/settings_repository.h"
#include "core/theme/theme_controller.h"
#include "core/theme/theme_mode_controller.h"
#include "core/utils/dev_server.h"
#include "features/auth/login_controller.h"
#include "features/auth/sso_controller.h"

#include <QJSEngine>

#include <stdexcept>

namespace calyra {

AppBridge::AppBridge(QObject *parent)
    : QObject(parent)
{
}

AppBridge &AppBridge::instance()
{
    // Built on the first call; every later call, and create(), returns this same object.
    static auto *bridge = new AppBridge;
    return *bridge;
}

AppBridge *AppBridge::create(QQmlEngine *, QJSEngine *)
{
    AppBridge *bridge = &instance();
    // CppOwnership keeps the QML engine from deleting the singleton when the engine is torn down.
    QJSEngine::setObjectOwnership(bridge, QJSEngine::CppOwnership);
    return bridge;
}

void AppBridge::install(CompositionRoot *root)
{
    instance().setRoot(root);
}

CompositionRoot &AppBridge::root()
{
    CompositionRoot *root = instance().m_root;
    // Fails loudly rather than handing out a null reference; installed() is the non-throwing
    // check.
    if (!root)
        throw std::logic_error("AppBridge::install must run before the screens are built");
    return *root;
}

bool AppBridge::installed()
{
    return instance().m_root != nullptr;
}

void AppBridge::setRoot(CompositionRoot *root)
{
    // Connections to the previous root go first, so its signals stop reaching this object after a
    // swap or an uninstall.
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    // The old theme watched the old root's controllers, so it cannot be reused; deleting a null
    // QPointer does nothing.
    delete m_theme;
    m_root = root;
    // Reset so that applyCachedPalette works once more for the new root.
    m_cachedPaletteApplied = false;
    if (root) {
        m_theme = new AppTheme(root->themeControllerProvider(), root->themeModeProvider(), this);
        QJSEngine::setObjectOwnership(m_theme, QJSEngine::CppOwnership);
        SessionState &session = root->sessionState();
        m_connections.append(connect(&session, &SessionState::authTokenChanged, this, &AppBridge::signedInChanged));
        m_connections.append(connect(&root->settingsRepositoryProvider(), &SettingsRepository::serverUrlChanged, this,
                                     &AppBridge::serverUrlChanged));
        // Services handed to QML stay owned by the root.
        for (QObject *service :
             std::initializer_list<QObject *>{&root->appRouterProvider(), &session, &root->ssoProvider(),
                                              &root->loginController(), &root->themeControllerProvider(),
                                              &root->themeModeProvider()})
            QJSEngine::setObjectOwnership(service, QJSEngine::CppOwnership);
    }
    // All three signals fire even on uninstall, so QML re-reads ready, the now-null services and
    // the derived values.
    Q_EMIT rootChanged();
    Q_EMIT signedInChanged();
    Q_EMIT serverUrlChanged();
}

Router *AppBridge::router() const
{
    // m_root is a QPointer, so a root destroyed without being uninstalled makes these getters
    // return null rather than a dangling pointer.
    return m_root ? &m_root->appRouterProvider() : nullptr;
}

ThemeController *AppBridge::palette() const
{
    return m_root ? &m_root->themeControllerProvider() : nullptr;
}

ThemeModeController *AppBridge::themeMode() const
{
    return m_root ? &m_root->themeModeProvider() : nullptr;
}

SessionState *AppBridge::session() const
{
    return m_root ? &m_root->sessionState() : nullptr;
}

bool AppBridge::signedIn() const
{
    return m_root && m_root->sessionState().signedIn();
}

SsoController *AppBridge::sso() const
{
    return m_root ? &m_root->ssoProvider() : nullptr;
}

LoginController *AppBridge::login() const
{
    return m_root ? &m_root->loginController() : nullptr;
}

QString AppBridge::serverUrl() const
{
    return m_root ? m_root->settingsRepositoryProvider().serverUrl() : QString();
}

bool AppBridge::devServer() const
{
    // Derived from serverUrl(), which is empty without a root, and announced through
    // serverUrlChanged as well.
    return isDevServer(serverUrl());
}

void AppBridge::setNotice(const QString &notice)
{
    // Emitting only on a real change keeps bindings from re-evaluating for the same text.
    if (m_notice == notice)
        return;
    m_notice = notice;
    Q_EMIT noticeChanged();
}

void AppBridge::markDrawn(const QString &screen)
{
    FrameLog::markDrawn(screen);
}

void AppBridge::applyCachedPalette()
{
    if (!m_root || m_cachedPaletteApplied)
        return;
    // The flag is set before the call, so a repeated call from QML does nothing; initFromCache's
    // result is ignored.
    m_cachedPaletteApplied = true;
    (void)m_root->themeControllerProvider().initFromCache();
}

} // namespace calyra
