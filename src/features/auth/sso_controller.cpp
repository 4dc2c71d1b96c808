#include "features/auth/sso_controller.h"

#include "core/api/http_client.h"
#include "core/api/http_client_provider.h"
#include "core/session/session_state.h"
#include "core/settings/settings_repository.h"
#include "core/utils/clock.h"
#include "features/auth/data/sso_repository.h"

#include <QDesktopServices>
#include <QPointer>
#include <QRandomGenerator>

#include <array>
#include <stdexcept>

namespace calyra {

SsoController::SsoController(HttpClientProvider &clients, SettingsRepository &settings, SessionState &session,
                             QObject *parent)
    : QObject(parent)
    , m_clients(clients)
    , m_settings(settings)
    , m_session(session)
    , m_launcher([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
    m_pollTimer.setTimerType(Qt::PreciseTimer);
    // Each tick starts a status call of its own, without waiting for the previous one.
    connect(&m_pollTimer, &QTimer::timeout, this, [this] { (void)poll(); });
}

SsoController::~SsoController() = default;

void SsoController::setBrowserLauncher(BrowserLauncher launcher)
{
    m_launcher = std::move(launcher);
}

QString SsoController::generateState()
{
    std::array<quint32, 6> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char *>(words.data()), qsizetype(words.size() * sizeof(quint32)));
    return QString::fromLatin1(bytes.toHex());
}

QCoro::Task<> SsoController::start()
{
    if (m_state.busy())
        co_return;
    const QString state = generateState();
    m_pendingState = state;
    m_pollCount = 0;
    const quint64 flow = ++m_flow;
    setState(m_state.copyWith(SsoState::Phase::Connecting, std::nullopt, true));

    QPointer<SsoController> self(this);
    try {
        SsoRepository repository(m_clients.client());
        const QString platformName = QString::fromLatin1(platform);
        const std::optional<QString> address = co_await repository.start(state, platformName);
        if (!self || flow != m_flow)
            co_return;
        if (!address || address->isEmpty())
            throw std::runtime_error("SSO indisponible sur ce serveur");
        const QUrl url(*address, QUrl::StrictMode);
        // The address comes from the server: only a web page may be handed to the system.
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || url.host().isEmpty()
            || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
            throw std::runtime_error("URL SSO invalide");
        (void)m_launcher(url);
        setState(m_state.copyWith(SsoState::Phase::Waiting));
        startPolling();
    } catch (...) {
        if (self && flow == m_flow)
            setState(m_state.copyWith(SsoState::Phase::Error, tr("Impossible de démarrer le SSO.")));
    }
}

void SsoController::reset()
{
    stopPolling();
    m_pendingState.reset();
    ++m_flow;
    setState(SsoState());
}

void SsoController::setState(SsoState state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

void SsoController::startPolling()
{
    m_pollTimer.start(Clock::realMs(pollInterval));
}

void SsoController::stopPolling()
{
    m_pollTimer.stop();
}

QCoro::Task<> SsoController::poll()
{
    if (!m_pendingState)
        co_return;
    if (++m_pollCount > maxPolls) {
        stopPolling();
        setState(m_state.copyWith(SsoState::Phase::Error, tr("SSO expiré, réessaie.")));
        co_return;
    }

    QPointer<SsoController> self(this);
    try {
        const std::shared_ptr<HttpClient> client = m_clients.client();
        SsoRepository repository(client);
        const QString state = *m_pendingState;
        const std::optional<AuthSessionTokens> tokens = co_await repository.getTokens(state);
        // Two status calls of one flow can overlap: the session is stored once.
        if (!self || !tokens || m_signedInState == state)
            co_return;
        m_signedInState = state;
        stopPolling();
        m_pendingState.reset();
        co_await storeSession(tokens->accessToken, tokens->expiresIn, tokens->refreshToken, client->baseUrl());
        if (!self)
            co_return;
        // The client's rebuild also fetches the bootstrap again for the new session.
        m_clients.invalidate();
        m_session.beginSession();
        m_session.setRequireLogin(false);
        setState(m_state.copyWith(SsoState::Phase::Done, std::nullopt, true));
    } catch (...) {
        // A failed status call changes nothing: the next tick asks again.
    }
}

QCoro::Task<> SsoController::storeSession(QString accessToken, qint64 expiresIn, std::optional<QString> refreshToken,
                                          QString issuer)
{
    try {
        co_await m_settings.setAuthSession(accessToken, expiresIn, refreshToken, issuer);
    } catch (...) {
        // The tokens are in the store's memory copy already; this run is signed in even when
        // they could not be saved for the next one.
    }
}

} // namespace calyra
