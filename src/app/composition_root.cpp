#include "app/composition_root.h"

#include "core/api/http_client_provider.h"
#include "core/session/auth_refresh_service.h"
#include "core/session/session_keep_alive.h"
#include "core/session/session_state.h"
#include "core/settings/settings_repository.h"
#include "features/data_providers.h"

#include <stdexcept>

namespace calyra {

CompositionRoot::CompositionRoot(QObject *audioHandler, SettingsRepository &settings, QObject *parent)
    : QObject(parent)
    , m_audioHandler(audioHandler)
    , m_settings(settings)
{
}

CompositionRoot::~CompositionRoot() = default;

QObject &CompositionRoot::audioHandlerProvider() const
{
    if (!m_audioHandler)
        throw std::logic_error("audioHandlerProvider must be overridden in main");
    return *m_audioHandler;
}

SessionState &CompositionRoot::sessionState()
{
    if (!m_session)
        m_session = std::make_unique<SessionState>([this] { return m_settings.authToken(); });
    return *m_session;
}

AuthRefreshService &CompositionRoot::authRefreshServiceProvider()
{
    if (!m_refreshService) {
        m_refreshService = std::make_unique<AuthRefreshService>(m_settings, [this] { sessionState().invalidateAuthToken(); });
    }
    return *m_refreshService;
}

HttpClientProvider &CompositionRoot::dioProvider()
{
    if (!m_dio)
        m_dio = std::make_unique<HttpClientProvider>(m_settings, authRefreshServiceProvider(), sessionState());
    return *m_dio;
}

SessionKeepAlive &CompositionRoot::sessionKeepAliveProvider()
{
    if (!m_keepAlive)
        m_keepAlive = std::make_unique<SessionKeepAlive>(m_settings, sessionState(), authRefreshServiceProvider());
    return *m_keepAlive;
}

DataProviders &CompositionRoot::dataProviders()
{
    if (!m_data)
        m_data = std::make_unique<DataProviders>(dioProvider());
    return *m_data;
}

void CompositionRoot::startBackgroundServices()
{
    (void)sessionKeepAliveProvider();
}

} // namespace calyra
