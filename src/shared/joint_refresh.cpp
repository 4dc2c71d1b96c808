/*
 * Refreshes every listed data holder at once and keeps a single refreshing flag for them. For each
 * holder, refresh() connects to its refreshed and destroyed signals and records it as awaited.
 * onRefreshed removes each holder that answers. finish() runs once the last holder answers, or at
 * the first failure. It cuts every connection made for the round and clears the flag.
 */
#include "shared/joint_refresh.h"

#include "shared/data_holder.h"

namespace calyra {

void JointRefresh::refresh()
{
    // A second call while a round is running is ignored.
    if (m_refreshing)
        return;
    for (DataHolder *holder : std::as_const(m_sources)) {
        m_connections.append(connect(holder, &DataHolder::refreshed, this,
                                     [this, holder](bool succeeded) { onRefreshed(holder, succeeded); }));
        // A destroyed holder counts as a success; the pointer is only compared, never used.
        m_connections.append(connect(holder, &QObject::destroyed, this, [this, holder] { onRefreshed(holder, true); }));
        // Added before refresh(), so a refreshed signal emitted inside refresh() still finds the
        // holder awaited.
        m_waiting.append(holder);
        holder->refresh();
        // A holder without a source has nothing to wait for.
        if (!holder->refreshing())
            m_waiting.removeOne(holder);
    }
    // Nothing was awaited, so finish() only drops the connections; no refreshingChanged is
    // emitted, because the flag was never set.
    if (m_waiting.isEmpty()) {
        finish();
        return;
    }
    m_refreshing = true;
    Q_EMIT refreshingChanged();
}

void JointRefresh::onRefreshed(DataHolder *holder, bool succeeded)
{
    // A holder that is no longer awaited is ignored: a repeated signal, or one arriving after
    // finish().
    if (!m_waiting.removeOne(holder))
        return;
    // One failure ends the round at once; the remaining holders' later signals are already
    // disconnected.
    if (!succeeded || m_waiting.isEmpty())
        finish();
}

void JointRefresh::finish()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_waiting.clear();
    // Emits only when a round was actually running.
    if (!m_refreshing)
        return;
    m_refreshing = false;
    Q_EMIT refreshingChanged();
}

} // namespace calyra
