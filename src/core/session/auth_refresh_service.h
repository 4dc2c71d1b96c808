#pragma once

#include "core/session/auth_refresh_result.h"

#include <qcoro/qcorotask.h>

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

namespace calyra {

class HttpClient;
class RefreshFlight;
class SettingsRepository;

// Exchanges the refresh token for a new pair. One exchange at a time: every caller that
// arrives while one runs gets its result, whatever its `force`.
class AuthRefreshService : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds earlyRefreshMargin{45};
    static constexpr std::chrono::seconds keepAliveRetryDelay{30};

    AuthRefreshService(SettingsRepository &settings, std::function<void()> onTokensChanged, QObject *parent = nullptr);
    ~AuthRefreshService() override;

    QCoro::Task<AuthRefreshResult> refresh(bool force = false);
    QCoro::Task<> expireSession();

    [[nodiscard]] bool refreshInFlight() const { return m_inFlight != nullptr; }

private:
    QCoro::Task<> run(std::shared_ptr<RefreshFlight> flight, bool force);
    QCoro::Task<AuthRefreshResult> performRefresh(bool force);

    SettingsRepository &m_settings;
    std::function<void()> m_onTokensChanged;
    std::shared_ptr<HttpClient> m_client;
    std::shared_ptr<RefreshFlight> m_inFlight;
};

// Trimmed, every trailing "/" removed, "https://" added when there is no http(s) scheme.
[[nodiscard]] QString normalizedBaseUrl(const QString &url);

} // namespace calyra
