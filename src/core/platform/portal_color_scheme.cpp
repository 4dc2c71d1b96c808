#include "core/platform/portal_color_scheme.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

namespace calyra {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");
const QString kReadOne = QStringLiteral("ReadOne");
const QString kRead = QStringLiteral("Read");

// Read wraps the value in a second variant; ReadOne and the change signal do not.
QVariant unwrapped(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

// 0 is "no preference"; values the portal may add later count as none too.
DesktopColorScheme::Preference preferenceOf(const QVariant &value)
{
    if (value.metaType() != QMetaType::fromType<uint>() && value.metaType() != QMetaType::fromType<int>())
        return DesktopColorScheme::Preference::None;
    switch (value.toInt()) {
    case 1:
        return DesktopColorScheme::Preference::Dark;
    case 2:
        return DesktopColorScheme::Preference::Light;
    default:
        return DesktopColorScheme::Preference::None;
    }
}

} // namespace

PortalColorScheme::PortalColorScheme(QDBusConnection bus, QObject *parent)
    : DesktopColorScheme(parent)
    , m_bus(std::move(bus))
{
    if (!m_bus.isConnected()) {
        m_settled = true;
        return;
    }
    // Any sender: naming the service makes QtDBus look up its owner with a blocking call. QtDBus
    // hands bus signals only to a slot named by its signature.
    m_bus.connect(QString(), kPath, kInterface, QStringLiteral("SettingChanged"), this,
                  SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    read(kReadOne);
}

// Asynchronous: a portal that is slow to start must not hold up the window.
void PortalColorScheme::read(const QString &method)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    call << kGroup << kKey;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, method](QDBusPendingCallWatcher *finished) { onReadFinished(finished, method); });
}

void PortalColorScheme::onReadFinished(QDBusPendingCallWatcher *watcher, const QString &method)
{
    watcher->deleteLater();
    const QDBusMessage reply = watcher->reply();
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // ReadOne came with version 2 of the interface; older portals only know Read.
        if (method == kReadOne && reply.errorName() == QDBusError::errorString(QDBusError::UnknownMethod)) {
            read(kRead);
            return;
        }
        m_settled = true;
        return;
    }
    if (!m_heardChange && !reply.arguments().isEmpty())
        apply(reply.arguments().constFirst());
    m_settled = true;
}

void PortalColorScheme::onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    if (group != kGroup || key != kKey)
        return;
    m_heardChange = true;
    apply(value.variant());
}

void PortalColorScheme::apply(const QVariant &value)
{
    const Preference preference = preferenceOf(unwrapped(value));
    if (preference == m_preference)
        return;
    m_preference = preference;
    Q_EMIT preferenceChanged();
}

} // namespace calyra
