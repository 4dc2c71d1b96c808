/*
 * Builds the application's service graph lazily. Each provider creates its object on the first
 * call, pulling in the providers it depends on, and returns that same instance afterwards. The
 * settings and the audio handler come from outside; every other service is owned here. The
 * override methods replace the cast service factory, the desktop colour scheme or the update
 * service, and the first two refuse once their consumer exists. startBackgroundServices forces the
 * long-lived services into being and hooks stream-credential callbacks into the audio backend; the
 * destructor clears those callbacks again.
 */
#include "app/composition_root.h"

#include "core/api/http_client_provider.h"
#include "core/api/url_origin.h"
#include "core/audio/calyra_audio_handler.h"
#include "core/cast/calyra_cast_media_transformer.h"
#include "core/cast/cast_http_proxy.h"
#include "core/cast/cast_v2_service.h"
#include "core/navigation/router.h"
#include "core/platform/desktop_color_scheme.h"
#include "core/session/auth_refresh_service.h"
#include "core/session/session_keep_alive.h"
#include "core/session/session_state.h"
#include "core/settings/settings_repository.h"
#include "core/theme/theme_controller.h"
#include "core/theme/theme_mode_controller.h"
#include "core/update/update_service.h"
#include "features/auth/login_controller.h"
#include "features/auth/sso_controller.h"
#include "features/bootstrap/bootstrap_provider.h"
#include "features/cast/google_cast_controller.h"
#include "features/catalog/data/catalog_repository.h"
#include "features/data_providers.h"
#include "features/player/player.h"
#include "features/player/session_resume.h"
#include "features/player/stream_credentials.h"
#include "features/search/search_query.h"
#include "features/tessel/cast_controller.h"
#include "features/tessel/data/cast_repository.h"
#include "features/tessel/tessel_playback_sync.h"
#include "features/update/update_prompt_controller.h"

#include <stdexcept>

namespace calyra {

// audioHandler may be null, in which case every provider that needs it throws. The default cast
// factory calls makeCastService on this root.
CompositionRoot::CompositionRoot(CalyraAudioHandler *audioHandler, SettingsRepository &settings, QObject *parent)
    : QObject(parent)
    , m_audioHandler(audioHandler)
    , m_settings(settings)
    , m_castServiceFactory([this] { return makeCastService(); })
{
}

// Each call builds a fresh CastV2Service. Its proxy and transformer factories capture this, so
// whatever holds them must not outlive the root.
std::unique_ptr<CastService> CompositionRoot::makeCastService()
{
    // The proxy reads the server in force at each upstream request, so a changed address never
    // gets the token meant for the old one.
    auto proxyFactory = [this]() -> std::unique_ptr<CastMediaProxy> {
        return std::make_unique<CastHttpProxy>([this] { return serverOrigin(m_settings.serverUrl()); });
    };
    auto transformerFactory = [] { return std::make_unique<CalyraCastMediaTransformer>(); };
    return std::make_unique<CastV2Service>(proxyFactory, transformerFactory);
}

CompositionRoot::~CompositionRoot()
{
    // The engine outlives this root; its renewal reaches into services that go with it.
    if (m_audioHandler) {
        m_audioHandler->backend().setCredentialRenewal({});
        m_audioHandler->backend().setCurrentCredentials({});
    }
}

CalyraAudioHandler &CompositionRoot::audioHandlerProvider() const
{
    // Anything that depends on the handler, such as the player, the session resume, the cast
    // controllers and the playback sync, throws this same error when no handler was given.
    if (!m_audioHandler)
        throw std::logic_error("audioHandlerProvider must be overridden in main");
    return *m_audioHandler;
}

SessionState &CompositionRoot::sessionState()
{
    if (!m_session) {
        // The getter reads the token from settings at each call instead of storing a copy.
        m_session = std::make_unique<SessionState>([this] { return m_settings.authToken(); });
        // The stored session belongs to the server that issued it: another address has none.
        connect(&m_settings, &SettingsRepository::serverUrlChanged, m_session.get(),
                &SessionState::invalidateAuthToken);
    }
    return *m_session;
}

AuthRefreshService &CompositionRoot::authRefreshServiceProvider()
{
    if (!m_refreshService) {
        // The callback goes through sessionState(), so it still works if the session had not been
        // built yet.
        m_refreshService = std::make_unique<AuthRefreshService>(m_settings,
                                                                [this] { sessionState().invalidateAuthToken(); });
    }
    return *m_refreshService;
}

HttpClientProvider &CompositionRoot::dioProvider()
{
    // C++ leaves the evaluation order of these arguments unspecified. That is harmless because
    // each provider builds its object once and returns it afterwards, so the same instances arrive
    // in any order.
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

SearchQuery &CompositionRoot::searchQueryProvider()
{
    if (!m_searchQuery)
        m_searchQuery = std::make_unique<SearchQuery>();
    return *m_searchQuery;
}

ThemeController &CompositionRoot::themeControllerProvider()
{
    if (!m_theme)
        m_theme = std::make_unique<ThemeController>(dioProvider(), m_settings);
    return *m_theme;
}

ThemeModeController &CompositionRoot::themeModeProvider()
{
    if (!m_themeMode) {
        // Built here only when no override came first, which is why overrideDesktopColorScheme
        // must run before the first call to themeModeProvider.
        if (!m_desktopColorScheme)
            m_desktopColorScheme = DesktopColorScheme::forThisPlatform();
        m_themeMode = std::make_unique<ThemeModeController>(m_settings, m_desktopColorScheme.get());
    }
    return *m_themeMode;
}

BootstrapProvider &CompositionRoot::bootstrapProvider()
{
    if (!m_bootstrap)
        m_bootstrap = std::make_unique<BootstrapProvider>(dioProvider());
    return *m_bootstrap;
}

Router &CompositionRoot::appRouterProvider()
{
    if (!m_router)
        m_router = std::make_unique<Router>(sessionState());
    return *m_router;
}

SsoController &CompositionRoot::ssoProvider()
{
    if (!m_sso)
        m_sso = std::make_unique<SsoController>(dioProvider(), m_settings, sessionState());
    return *m_sso;
}

LoginController &CompositionRoot::loginController()
{
    if (!m_login) {
        m_login = std::make_unique<LoginController>(m_settings, dioProvider(), ssoProvider(), sessionState(),
                                                    appRouterProvider());
    }
    return *m_login;
}

UpdatePromptController &CompositionRoot::updatePromptProvider()
{
    if (!m_updatePrompt)
        m_updatePrompt = std::make_unique<UpdatePromptController>(updateCheckProvider());
    return *m_updatePrompt;
}

UpdatePromptController::Check CompositionRoot::updateCheckProvider()
{
    // The lambda reads m_updateService when it runs, not when it is made, so an
    // overrideUpdateService made after the prompt exists still takes effect.
    return [this] { return m_updateService.checkForUpdate(); };
}

void CompositionRoot::overrideUpdateService(UpdateService service)
{
    m_updateService = std::move(service);
}

void CompositionRoot::overrideDesktopColorScheme(std::unique_ptr<DesktopColorScheme> desktop)
{
    // The theme mode already holds a raw pointer to the current scheme, so replacing it now would
    // leave the two out of step.
    if (m_themeMode)
        throw std::logic_error("the desktop colour scheme is replaced before the theme mode is first used");
    m_desktopColorScheme = std::move(desktop);
}

void CompositionRoot::overrideCastService(CastServiceFactory factory)
{
    // The factory is used once, when the Chromecast controller is first built; a later replacement
    // would never run.
    if (m_googleCast)
        throw std::logic_error("the cast service is replaced before the Chromecast controller is first used");
    m_castServiceFactory = std::move(factory);
}

QCoro::Task<> CompositionRoot::runStartupUpdateCheck(QObject *screen)
{
    return updatePromptProvider().runStartupCheck(screen);
}

Player &CompositionRoot::playerProvider()
{
    if (!m_player)
        m_player = std::make_unique<Player>(audioHandlerProvider(), m_settings);
    return *m_player;
}

SessionResume &CompositionRoot::sessionReconnectProvider()
{
    if (!m_resume) {
        m_resume = std::make_unique<SessionResume>(sessionState(), audioHandlerProvider(), playerProvider(),
                                                   dataProviders().playbackRepositoryProvider());
    }
    return *m_resume;
}

CastRepository &CompositionRoot::castRepositoryProvider()
{
    if (!m_castRepository)
        m_castRepository = std::make_unique<CastRepository>(dioProvider());
    return *m_castRepository;
}

QCoro::Task<Track> CompositionRoot::fetchTrack(QString trackId)
{
    // Held for the call: the catalogue repository lives only while someone holds it.
    const std::shared_ptr<CatalogRepository> catalog = dataProviders().catalogRepositoryProvider();
    // trackId is taken by value, so it lives in the coroutine frame across the suspension.
    co_return co_await catalog->getTrack(trackId);
}

CastController &CompositionRoot::tesselProvider()
{
    if (!m_tessel) {
        m_tessel = std::make_unique<CastController>(
            m_settings, castRepositoryProvider(), [this](QString trackId) { return fetchTrack(std::move(trackId)); },
            playerProvider(), audioHandlerProvider());
    }
    return *m_tessel;
}

TesselPlaybackSync &CompositionRoot::tesselPlaybackSyncProvider()
{
    if (!m_tesselSync) {
        m_tesselSync = std::make_unique<TesselPlaybackSync>(audioHandlerProvider(),
                                                            [this]() -> CastController & { return tesselProvider(); });
    }
    return *m_tesselSync;
}

GoogleCastController &CompositionRoot::googleCastProvider()
{
    if (!m_googleCast) {
        m_googleCast = std::make_unique<GoogleCastController>(m_castServiceFactory(), audioHandlerProvider(),
                                                              m_settings, dioProvider());
    }
    return *m_googleCast;
}

void CompositionRoot::startBackgroundServices()
{
    (void)sessionKeepAliveProvider();
    if (!m_audioHandler)
        return;
    m_audioHandler->backend().setCredentialRenewal([this](AudioSource refused) {
        // The refresh service is looked up on each renewal rather than captured, so it is created
        // on the first refused source if nothing built it earlier.
        return renewStreamCredentials(m_settings, authRefreshServiceProvider(), std::move(refused));
    });
    m_audioHandler->backend().setCurrentCredentials(
        [this](const AudioSource &source) { return currentStreamCredentials(m_settings, source); });
    (void)tesselPlaybackSyncProvider();
    (void)sessionReconnectProvider();
}

} // namespace calyra
