#pragma once

#include "core/platform/desktop_color_scheme.h"

#include <QDBusConnection>

class QDBusPendingCallWatcher;
class QDBusVariant;

namespace calyra {

// The colour scheme the XDG desktop portal publishes (org.freedesktop.appearance, color-scheme),
// read without blocking and followed as it changes. No portal, an error or "no preference" all
// read as Preference::None.
class PortalColorScheme : public DesktopColorScheme
{
    Q_OBJECT

public:
    explicit PortalColorScheme(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    [[nodiscard]] Preference preference() const override { return m_preference; }
    // True once the first read has its answer, or has failed.
    [[nodiscard]] bool settled() const { return m_settled; }

private Q_SLOTS:
    void onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void read(const QString &method);
    void onReadFinished(QDBusPendingCallWatcher *watcher, const QString &method);
    void apply(const QVariant &value);

    QDBusConnection m_bus;
    Preference m_preference = Preference::None;
    bool m_settled = false;
    // A change announced before the first read answered is newer than that answer.
    bool m_heardChange = false;
};

} // namespace calyra
