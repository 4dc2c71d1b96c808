#pragma once

#include "app/app_theme.h"
#include "app/composition_root.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace calyra {

class LoginController;
class Router;
class SessionState;
class SsoController;
class ThemeController;
class ThemeModeController;

// How QML reaches the services of the run: `App.router`, `App.theme`, ... The one instance is
// owned by C++. Until start-up installs the composition root, `ready` is false and the service
// properties are null.
class AppBridge : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("core/navigation/router.h")
    Q_MOC_INCLUDE("core/session/session_state.h")
    Q_MOC_INCLUDE("core/theme/theme_controller.h")
    Q_MOC_INCLUDE("core/theme/theme_mode_controller.h")
    Q_MOC_INCLUDE("features/auth/login_controller.h")
    Q_MOC_INCLUDE("features/auth/sso_controller.h")
    QML_NAMED_ELEMENT(App)
    QML_SINGLETON
    /// True once the services exist.
    Q_PROPERTY(bool ready READ ready NOTIFY rootChanged)
    /// The navigation: location, stack, go/push/pop.
    Q_PROPERTY(calyra::Router *router READ router NOTIFY rootChanged)
    /// The theme in force: colour roles, radii and text styles.
    Q_PROPERTY(calyra::AppTheme *theme READ theme NOTIFY rootChanged)
    /// The palette in force and its sync.
    Q_PROPERTY(calyra::ThemeController *palette READ palette NOTIFY rootChanged)
    /// The user's theme mode ("light", "dark", "system"); writable.
    Q_PROPERTY(calyra::ThemeModeController *themeMode READ themeMode NOTIFY rootChanged)
    /// The stored token and the require-login flag.
    Q_PROPERTY(calyra::SessionState *session READ session NOTIFY rootChanged)
    /// True while a non-empty access token is stored.
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)
    /// The browser sign-in flow.
    Q_PROPERTY(calyra::SsoController *sso READ sso NOTIFY rootChanged)
    /// The login screen's actions: server address, sign-in, way back.
    Q_PROPERTY(calyra::LoginController *login READ login NOTIFY rootChanged)
    /// The server address in force.
    Q_PROPERTY(QString serverUrl READ serverUrl NOTIFY serverUrlChanged)
    /// True when the server address names a development server (the DEV banner).
    Q_PROPERTY(bool devServer READ devServer NOTIFY serverUrlChanged)
    /// A one-time message for the user (sign-in not remembered); empty once dismissed.
    Q_PROPERTY(QString notice READ notice WRITE setNotice NOTIFY noticeChanged)

public:
    static AppBridge *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);
    static AppBridge &instance();

    // Makes `root` the one QML sees (null uninstalls). The caller keeps ownership.
    static void install(CompositionRoot *root);
    // The installed root; throws std::logic_error when there is none.
    [[nodiscard]] static CompositionRoot &root();
    [[nodiscard]] static bool installed();

    [[nodiscard]] bool ready() const { return m_root != nullptr; }
    [[nodiscard]] Router *router() const;
    [[nodiscard]] AppTheme *theme() const { return m_theme; }
    [[nodiscard]] ThemeController *palette() const;
    [[nodiscard]] ThemeModeController *themeMode() const;
    [[nodiscard]] SessionState *session() const;
    [[nodiscard]] bool signedIn() const;
    [[nodiscard]] SsoController *sso() const;
    [[nodiscard]] LoginController *login() const;
    [[nodiscard]] QString serverUrl() const;
    [[nodiscard]] bool devServer() const;
    [[nodiscard]] QString notice() const { return m_notice; }
    void setNotice(const QString &notice);

    // Applies the cached palette, once per installed root; the window calls it after its first
    // frame with content.
    Q_INVOKABLE void applyCachedPalette();

    // For benchmarks: a screen calls it once it shows its data; the next frame is logged as
    // "drawn <screen>" under calyra.frames. Does nothing while that category is off.
    Q_INVOKABLE void markDrawn(const QString &screen);

Q_SIGNALS:
    void rootChanged();
    void signedInChanged();
    void serverUrlChanged();
    void noticeChanged();

private:
    explicit AppBridge(QObject *parent = nullptr);
    void setRoot(CompositionRoot *root);

    QPointer<CompositionRoot> m_root;
    QPointer<AppTheme> m_theme;
    QList<QMetaObject::Connection> m_connections;
    QString m_notice;
    bool m_cachedPaletteApplied = false;
};

} // namespace calyra
