#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>

namespace calyra {

class AuthRefreshService;
class SessionState;
class SettingsRepository;

// Refreshes the session shortly before the stored expiry, and every 30 s while the server
// cannot be reached. Rebuilt (old timer cancelled) whenever the stored token is re-read.
class SessionKeepAlive : public QObject
{
    Q_OBJECT

public:
    SessionKeepAlive(SettingsRepository &settings, SessionState &session, AuthRefreshService &refreshService,
                     QObject *parent = nullptr);

    [[nodiscard]] bool timerActive() const { return m_timer && m_timer->isActive(); }

private:
    void rebuild();
    void schedule(std::chrono::milliseconds delay);
    void dropTimer();
    QCoro::Task<> fire(quint64 generation);

    SettingsRepository &m_settings;
    SessionState &m_session;
    AuthRefreshService &m_refreshService;
    QPointer<QTimer> m_timer;
    // Bumped on every rebuild, so a refresh that was under way knows it was superseded.
    quint64 m_generation = 0;
};

} // namespace calyra
