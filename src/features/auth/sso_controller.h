#pragma once

#include "features/auth/sso_state.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace calyra {

class HttpClientProvider;
class SessionState;
class SettingsRepository;

// Sign-in through the server's single sign-on in the user's browser: asks the server for an
// authorisation address bound to a random state value, opens it, then polls with the same
// value until the server hands over the token pair. Lives for the whole run; leaving the login
// screen does not stop a running poll.
class SsoController : public QObject
{
    Q_OBJECT
    /// The whole state, replaced on every change.
    Q_PROPERTY(calyra::SsoState state READ state NOTIFY stateChanged)
    /// "idle", "connecting", "waiting", "done" or "error".
    Q_PROPERTY(QString phase READ phaseName NOTIFY stateChanged)
    /// The message shown under the sign-in button; empty when there is none.
    Q_PROPERTY(QString error READ errorText NOTIFY stateChanged)
    /// True while connecting or waiting for the browser.
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)

public:
    // Opens an address in the default browser. Its answer is not looked at; throwing fails the
    // start.
    using BrowserLauncher = std::function<bool(const QUrl &)>;

    static constexpr std::chrono::seconds pollInterval{2};
    static constexpr int maxPolls = 60;
    static constexpr char platform[] = "windows";

    SsoController(HttpClientProvider &clients, SettingsRepository &settings, SessionState &session,
                  QObject *parent = nullptr);
    ~SsoController() override;

    [[nodiscard]] const SsoState &state() const { return m_state; }
    [[nodiscard]] QString phaseName() const { return m_state.phaseName(); }
    [[nodiscard]] QString errorText() const { return m_state.errorText(); }
    [[nodiscard]] bool busy() const { return m_state.busy(); }
    // The state value of the running flow; none when no flow runs.
    [[nodiscard]] const std::optional<QString> &pendingState() const { return m_pendingState; }

    void setBrowserLauncher(BrowserLauncher launcher);

    // Ignored while a flow is connecting or waiting. Completes once the browser was opened and
    // polling began, or with the error state.
    QCoro::Task<> start();
    // Stops polling and forgets the flow; a status call already under way may still complete it.
    Q_INVOKABLE void reset();

    // 24 random bytes from the system's secure source, as 48 lower-case hexadecimal digits.
    [[nodiscard]] static QString generateState();

Q_SIGNALS:
    void stateChanged();

private:
    void setState(SsoState state);
    void startPolling();
    void stopPolling();
    QCoro::Task<> poll();
    QCoro::Task<> storeSession(QString accessToken, qint64 expiresIn, std::optional<QString> refreshToken,
                               QString issuer);

    HttpClientProvider &m_clients;
    SettingsRepository &m_settings;
    SessionState &m_session;
    BrowserLauncher m_launcher;
    SsoState m_state;
    QTimer m_pollTimer;
    std::optional<QString> m_pendingState;
    // The state whose tokens were stored last.
    std::optional<QString> m_signedInState;
    int m_pollCount = 0;
    // Bumped by every start and reset, so a start that was reset meanwhile stops.
    quint64 m_flow = 0;
};

} // namespace calyra
