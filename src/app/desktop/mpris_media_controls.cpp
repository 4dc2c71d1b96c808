/*
 * Publishes a MediaSession over MPRIS. Two adaptors attach to a private QObject, which is exported
 * at the fixed object path and then given the bus name. Each step records its success in a flag,
 * so the destructor undoes only the steps that succeeded.
 */
#include "app/desktop/mpris_media_controls.h"

#include "app/desktop/desktop_log.h"
#include "app/desktop/mpris_player_adaptor.h"
#include "app/desktop/mpris_root_adaptor.h"

#include <QDBusConnectionInterface>

namespace calyra {

MprisMediaControls::MprisMediaControls(MediaSession &session, WindowActions actions, QDBusConnection bus, QString name,
                                       QObject *parent)
    : SystemMediaControls(parent)
    , m_bus(std::move(bus))
    , m_name(std::move(name))
{
    const QString path = QString::fromLatin1(objectPath);
    // Both adaptors are parented to m_service and are deleted with it; they are created even when
    // there is no bus.
    new MprisRootAdaptor(&m_service, std::move(actions));
    new MprisPlayerAdaptor(&m_service, session, m_bus, path);
    if (!m_bus.isConnected()) {
        qCWarning(lcDesktop) << "no D-Bus session: the desktop's media controls will not show Calyra";
        return;
    }
    // The object is exported before the name is requested, so a client that sees the name finds
    // the interfaces.
    m_objectRegistered = m_bus.registerObject(path, &m_service, QDBusConnection::ExportAdaptors);
    if (!m_objectRegistered) {
        qCWarning(lcDesktop) << "could not export the media controls:" << m_bus.lastError().message();
        return;
    }
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = m_bus.interface()->registerService(
        m_name, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    // An invalid reply, or a valid one other than ServiceRegistered, leaves the controls
    // unregistered.
    m_registered = reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
    if (!m_registered) {
        qCWarning(lcDesktop) << "the media controls' name" << m_name << "is taken or refused:"
                             << (reply.isValid() ? QStringLiteral("owned by another program")
                                                 : reply.error().message());
    }
}

MprisMediaControls::~MprisMediaControls()
{
    if (m_registered)
        m_bus.interface()->unregisterService(m_name);
    if (m_objectRegistered)
        m_bus.unregisterObject(QString::fromLatin1(objectPath));
}

} // namespace calyra
