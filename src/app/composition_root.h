#pragma once

#include <QObject>

#include <memory>

namespace calyra {

class AuthRefreshService;
class DataProviders;
class HttpClientProvider;
class SessionKeepAlive;
class SessionState;
class SettingsRepository;

// Owns every service of the run and builds each on first use. Constructed once at start-up
// with the two objects that must exist before it: the audio handler and the settings store.
// Tests construct it with their own.
class CompositionRoot : public QObject
{
    Q_OBJECT

public:
    CompositionRoot(QObject *audioHandler, SettingsRepository &settings, QObject *parent = nullptr);
    ~CompositionRoot() override;

    // Fails at once when start-up did not provide one.
    [[nodiscard]] QObject &audioHandlerProvider() const;
    [[nodiscard]] SettingsRepository &settingsRepositoryProvider() const { return m_settings; }

    // authTokenProvider and requireLoginProvider.
    [[nodiscard]] SessionState &sessionState();
    [[nodiscard]] AuthRefreshService &authRefreshServiceProvider();
    // dioProvider.
    [[nodiscard]] HttpClientProvider &dioProvider();
    [[nodiscard]] SessionKeepAlive &sessionKeepAliveProvider();
    // Repositories, data sources and library controllers.
    [[nodiscard]] DataProviders &dataProviders();

    // What the application root keeps alive for the whole run.
    void startBackgroundServices();

private:
    QObject *m_audioHandler;
    SettingsRepository &m_settings;
    std::unique_ptr<SessionState> m_session;
    std::unique_ptr<AuthRefreshService> m_refreshService;
    std::unique_ptr<HttpClientProvider> m_dio;
    std::unique_ptr<SessionKeepAlive> m_keepAlive;
    std::unique_ptr<DataProviders> m_data;
};

} // namespace calyra
