#pragma once

#include "app/desktop/single_instance.h"

#include <QDBusConnection>

namespace calyra {

// The session bus name org.calyra.Calyra: whoever owns it is the first run; a later run calls its
// Activate method.
class DBusSingleInstance : public SingleInstance
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.calyra.Calyra.Instance")

public:
    static constexpr char serviceName[] = "org.calyra.Calyra";
    static constexpr char objectPath[] = "/org/calyra/Calyra";
    static constexpr char interfaceName[] = "org.calyra.Calyra.Instance";

    explicit DBusSingleInstance(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    ~DBusSingleInstance() override;

    Role claim() override;
    bool activateRunning() override;

public Q_SLOTS:
    Q_SCRIPTABLE void Activate();

private:
    QDBusConnection m_bus;
    bool m_objectRegistered = false;
    bool m_owner = false;
};

} // namespace calyra
