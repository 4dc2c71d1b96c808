#pragma once

#include "core/cast/cast_device.h"
#include "core/cast/mdns_record_cache.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>

#include <chrono>

class QNetworkDatagram;
class QTimer;
class QUdpSocket;

namespace calyra {

// Browses for cast receivers by multicast DNS on every active IPv4 interface: asks for
// `_googlecast._tcp.local` continuously with a growing pause, keeps the records it hears, and
// announces the full device list whenever it changes.
class MdnsCastBrowser : public QObject
{
    Q_OBJECT
public:
    // Someone to ask by unicast instead of the multicast group (a responder on loopback in tests).
    struct Target
    {
        QHostAddress address;
        quint16 port = 5353;
    };

    static constexpr std::chrono::milliseconds kFirstQueryMin{20};
    static constexpr std::chrono::milliseconds kFirstQueryMax{120};
    static constexpr std::chrono::milliseconds kFirstInterval{1000};
    // Long enough to stay quiet on the network, short enough that a device switched on while the
    // picker is open shows up within a minute.
    static constexpr std::chrono::milliseconds kMaxInterval{60'000};

    explicit MdnsCastBrowser(QObject *parent = nullptr);
    explicit MdnsCastBrowser(QList<Target> targets, QObject *parent = nullptr);
    ~MdnsCastBrowser() override;

    // Opens the sockets and starts asking, with an empty list. Throws CastError when no interface
    // can be used. Starting again restarts.
    void start();
    // Closes the sockets; the last list stays readable.
    void stop();
    [[nodiscard]] bool isRunning() const { return !m_sockets.isEmpty(); }
    [[nodiscard]] const CastDeviceList &devices() const { return m_devices; }

Q_SIGNALS:
    void devicesChanged(const calyra::CastDeviceList &devices);

private:
    struct Link
    {
        QUdpSocket *socket = nullptr;
        // Empty for the unicast socket: the interface is then read from each datagram.
        QString interfaceName;
    };

    void openMulticastLinks();
    void openUnicastLink();
    void watch(QUdpSocket *socket, const QString &interfaceName);
    void sendQuery();
    void scheduleQuery(std::chrono::milliseconds delay);
    void readPending(const Link &link);
    void handleDatagram(const QNetworkDatagram &datagram, const QString &linkInterface);
    void maintain();
    void scheduleMaintenance();
    void publish();

    QList<Target> m_targets;
    QList<Link> m_sockets;
    MdnsRecordCache m_cache;
    CastDeviceList m_devices;
    QPointer<QTimer> m_queryTimer;
    QPointer<QTimer> m_maintenanceTimer;
    std::chrono::milliseconds m_interval = kFirstInterval;
    int m_queriesSent = 0;
};

} // namespace calyra
