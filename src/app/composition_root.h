#pragma once

#include "core/models/track.h"
#include "core/update/update_service.h"
#include "features/update/update_prompt_controller.h"

#include <qcoro/qcorotask.h>

#include <QObject>

#include <functional>
#include <memory>

namespace calyra {

class AuthRefreshService;
class CalyraAudioHandler;
class CastController;
class CastService;
class CastRepository;
class BootstrapProvider;
class DataProviders;
class DesktopColorScheme;
class GoogleCastController;
class HttpClientProvider;
class LoginController;
class Player;
class Router;
class SearchQuery;
class SessionKeepAlive;
class SessionResume;
class SessionState;
class SettingsRepository;
class SsoController;
class ThemeController;
class TesselPlaybackSync;
class ThemeModeController;
class UpdatePromptController;

// Owns every service of the run and builds each on first use. Constructed once at start-up
// with the two objects that must exist before it: the audio handler and the settings store.
// Tests construct it with their own.
class CompositionRoot : public QObject
{
    Q_OBJECT

public:
    using CastServiceFactory = std::function<std::unique_ptr<CastService>()>;

    CompositionRoot(CalyraAudioHandler *audioHandler, SettingsRepository &settings, QObject *parent = nullptr);
    ~CompositionRoot() override;

    // Fails at once when start-up did not provide one.
    [[nodiscard]] CalyraAudioHandler &audioHandlerProvider() const;
    [[nodiscard]] SettingsRepository &settingsRepositoryProvider() const { return m_settings; }

    // authTokenProvider and requireLoginProvider.
    [[nodiscard]] SessionState &sessionState();
    [[nodiscard]] AuthRefreshService &authRefreshServiceProvider();
    // dioProvider.
    [[nodiscard]] HttpClientProvider &dioProvider();
    [[nodiscard]] SessionKeepAlive &sessionKeepAliveProvider();
    // Repositories, data sources and library controllers.
    [[nodiscard]] DataProviders &dataProviders();
    // _queryProvider: the search screen's query, kept for the whole run.
    [[nodiscard]] SearchQuery &searchQueryProvider();
    [[nodiscard]] ThemeController &themeControllerProvider();
    [[nodiscard]] ThemeModeController &themeModeProvider();
    [[nodiscard]] BootstrapProvider &bootstrapProvider();
    // appRouterProvider: one router for the run; it restarts at "/" when the signed-in state changes.
    [[nodiscard]] Router &appRouterProvider();
    [[nodiscard]] SsoController &ssoProvider();
    [[nodiscard]] LoginController &loginController();
    // The update offer at start-up and the download dialog.
    [[nodiscard]] UpdatePromptController &updatePromptProvider();
    // The update store's check, as the start-up and the profile page ask it.
    [[nodiscard]] UpdatePromptController::Check updateCheckProvider();

    // Replacements that tests make before the first use of what they replace.
    void overrideUpdateService(UpdateService service);
    void overrideDesktopColorScheme(std::unique_ptr<DesktopColorScheme> desktop);
    void overrideCastService(CastServiceFactory factory);

    // Asks for a newer build and, when there is one, waits until its prompt is closed; never
    // fails. `screen` is the asking screen: no download dialog opens once it is gone.
    QCoro::Task<> runStartupUpdateCheck(QObject *screen = nullptr);

    // playerProvider.
    [[nodiscard]] Player &playerProvider();
    // sessionReconnectProvider: resumes the server's remembered playback when a session begins.
    [[nodiscard]] SessionResume &sessionReconnectProvider();
    [[nodiscard]] CastRepository &castRepositoryProvider();
    // tesselProvider.
    [[nodiscard]] CastController &tesselProvider();
    [[nodiscard]] TesselPlaybackSync &tesselPlaybackSyncProvider();
    // googleCastProvider: the Chromecast side, kept for the whole run.
    [[nodiscard]] GoogleCastController &googleCastProvider();

    // What the application root keeps alive for the whole run.
    void startBackgroundServices();

private:
    QCoro::Task<Track> fetchTrack(QString trackId);

    CalyraAudioHandler *m_audioHandler;
    SettingsRepository &m_settings;
    std::unique_ptr<SessionState> m_session;
    std::unique_ptr<AuthRefreshService> m_refreshService;
    std::unique_ptr<HttpClientProvider> m_dio;
    std::unique_ptr<SessionKeepAlive> m_keepAlive;
    std::unique_ptr<DataProviders> m_data;
    std::unique_ptr<SearchQuery> m_searchQuery;
    std::unique_ptr<ThemeController> m_theme;
    std::unique_ptr<DesktopColorScheme> m_desktopColorScheme;
    std::unique_ptr<ThemeModeController> m_themeMode;
    std::unique_ptr<BootstrapProvider> m_bootstrap;
    std::unique_ptr<Router> m_router;
    std::unique_ptr<SsoController> m_sso;
    std::unique_ptr<LoginController> m_login;
    std::unique_ptr<UpdatePromptController> m_updatePrompt;
    UpdateService m_updateService;
    std::unique_ptr<CastService> makeCastService();

    CastServiceFactory m_castServiceFactory;
    // Declared last: they hold references to the services above and go first.
    std::unique_ptr<Player> m_player;
    std::unique_ptr<CastRepository> m_castRepository;
    std::unique_ptr<CastController> m_tessel;
    std::unique_ptr<TesselPlaybackSync> m_tesselSync;
    std::unique_ptr<SessionResume> m_resume;
    std::unique_ptr<GoogleCastController> m_googleCast;
};

} // namespace calyra
