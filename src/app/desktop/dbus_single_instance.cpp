/*
 * Decides whether this run is the first by claiming a fixed session-bus name. claim() exports the
 * Activate slot, then requests the name without queueing or replacement. The owner answers a later
 * run's Activate call by emitting activationRequested, and the later run reaches it through
 * activateRunning(). The destructor releases only the name and object this instance actually got.
 */
#include "app/desktop/dbus_single_instance.h"

#include "app/desktop/desktop_log.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace calyra {

DBusSingleInstance::DBusSingleInstance(QDBusConnection bus, QObject *parent)
    : SingleInstance(parent)
    , m_bus(std::move(bus))
{
}

DBusSingleInstance::~DBusSingleInstance()
{
    if (m_owner)
        m_bus.interface()->unregisterService(QString::fromLatin1(serviceName));
    if (m_objectRegistered)
        m_bus.unregisterObject(QString::fromLatin1(objectPath));
}

SingleInstance::Role DBusSingleInstance::claim()
{
    // Once this run has won, repeated claims return First without asking the bus again.
    if (m_owner)
        return Role::First;
    if (!m_bus.isConnected()) {
        qCWarning(lcDesktop) << "no D-Bus session: another Calyra already running would not be found";
        return Role::Alone;
    }
    // The method is there before the name, so a later start never finds the name without it.
    if (!m_objectRegistered)
        m_objectRegistered = m_bus.registerObject(QString::fromLatin1(objectPath), this,
                                                  QDBusConnection::ExportScriptableSlots);
    // DontQueueService gives a losing run an immediate answer instead of leaving it waiting for
    // the name; DontAllowReplacement keeps a later run from taking the name over.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        m_bus.interface()->registerService(QString::fromLatin1(serviceName), QDBusConnectionInterface::DontQueueService,
                                           QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
        qCWarning(lcDesktop) << "could not claim" << serviceName << reply.error().message();
        return Role::Alone;
    }
    // Any valid reply other than ServiceRegistered means another process holds the name, so this
    // run is Second.
    m_owner = reply.value() == QDBusConnectionInterface::ServiceRegistered;
    return m_owner ? Role::First : Role::Second;
}

bool DBusSingleInstance::activateRunning()
{
    const QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(serviceName),
                                                             QString::fromLatin1(objectPath),
                                                             QString::fromLatin1(interfaceName),
                                                             QStringLiteral("Activate"));
    // Blocks for up to 5000 ms; a timeout comes back as an error message and yields false.
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, 5000);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        qCWarning(lcDesktop) << "the running Calyra did not answer:" << reply.errorMessage();
        return false;
    }
    return true;
}

// Exported as a scriptable slot and called over the bus by a later run.
void DBusSingleInstance::Activate()
{
    Q_EMIT activationRequested();
}

} // namespace calyra
