#pragma once

#include <QObject>

#include <memory>

namespace calyra {

class AuthRefreshService;
class HttpClient;
class SessionState;
class SettingsRepository;

// Owns the shared client of the server API and rebuilds it on demand: after invalidate()
// the next use gets a client with the current base address, while requests already under
// way finish on the client that started them.
class HttpClientProvider : public QObject
{
    Q_OBJECT

public:
    HttpClientProvider(SettingsRepository &settings, AuthRefreshService &refreshService, SessionState &session,
                       QObject *parent = nullptr);
    ~HttpClientProvider() override;

    [[nodiscard]] std::shared_ptr<HttpClient> client();
    void invalidate();

Q_SIGNALS:
    // Dependants drop what they built on the old client.
    void invalidated();

private:
    [[nodiscard]] std::shared_ptr<HttpClient> build();

    SettingsRepository &m_settings;
    AuthRefreshService &m_refreshService;
    SessionState &m_session;
    std::shared_ptr<HttpClient> m_client;
};

} // namespace calyra
