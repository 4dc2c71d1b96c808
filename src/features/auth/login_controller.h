#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>

namespace calyra {

class HttpClientProvider;
class Router;
class SessionState;
class SettingsRepository;
class SsoController;

// What the login screen does besides showing the sign-in state: saving a changed server
// address before signing in, and the way back.
class LoginController : public QObject
{
    Q_OBJECT
    /// The stored server address, as stored (the default one when none is stored).
    Q_PROPERTY(QString serverUrl READ serverUrl NOTIFY serverUrlChanged)
    /// The server address as the server line shows it.
    Q_PROPERTY(QString displayServer READ displayServer NOTIFY serverUrlChanged)
    /// The build's default server address, the hint of the address field.
    Q_PROPERTY(QString defaultServerUrl READ defaultServerUrl CONSTANT)

public:
    LoginController(SettingsRepository &settings, HttpClientProvider &clients, SsoController &sso,
                    SessionState &session, Router &router, QObject *parent = nullptr);

    [[nodiscard]] QString serverUrl() const;
    [[nodiscard]] QString displayServer() const { return displayUrl(serverUrl()); }
    [[nodiscard]] static QString defaultServerUrl();

    // Trimmed; the default server's host name when that leaves nothing.
    [[nodiscard]] static QString displayUrl(const QString &url);

    // Stores the trimmed text and rebuilds the HTTP client, unless the box is unticked, the text
    // is blank or it names the server already stored.
    QCoro::Task<> saveServerIfChanged(bool changeServer, QString text);
    // Saves a changed address, then starts the browser sign-in.
    QCoro::Task<> startSso(bool changeServer, QString text);

    Q_INVOKABLE void signIn(bool changeServer, const QString &text);
    // Stops a running sign-in, clears the require-login flag and goes to the splash screen
    // (which the redirect turns back into this screen while no token is stored).
    Q_INVOKABLE void back();

Q_SIGNALS:
    void serverUrlChanged();

private:
    SettingsRepository &m_settings;
    HttpClientProvider &m_clients;
    SsoController &m_sso;
    SessionState &m_session;
    Router &m_router;
};

} // namespace calyra
