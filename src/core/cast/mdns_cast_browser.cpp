/*
 * Runs the cast device search. start() resets the cache and the device list, then opens one UDP
 * socket per usable IPv4 interface, or one unicast socket when targets were given. It then
 * schedules a PTR query after a random 20–120 ms delay, and each query timer re-arms itself with a
 * growing pause. Incoming datagrams are filtered by source, parsed and added to the record cache.
 * Any change republishes the device list and re-arms a single maintenance timer at the cache's
 * next event. The sockets and the two timers are the shared state that stop() tears down.
 */
#include "core/cast/mdns_cast_browser.h"

#include "core/cast/cast_error.h"
#include "core/cast/mdns_message.h"
#include "core/utils/clock.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>

Q_LOGGING_CATEGORY(lcMdns, "calyra.cast.mdns", QtWarningMsg)

namespace calyra {

namespace {

using namespace std::chrono;

const QHostAddress kGroup(QStringLiteral("224.0.0.251"));
constexpr quint16 kMdnsPort = 5353;

// An interface qualifies only when it is up, running, not loopback, able to multicast and holds at
// least one IPv4 address, because sockets bind to AnyIPv4 and join an IPv4 group.
bool usable(const QNetworkInterface &iface)
{
    const auto flags = iface.flags();
    if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning)
        || flags.testFlag(QNetworkInterface::IsLoopBack) || !flags.testFlag(QNetworkInterface::CanMulticast))
        return false;
    const auto entries = iface.addressEntries();
    return std::any_of(entries.cbegin(), entries.cend(), [](const QNetworkAddressEntry &entry) {
        return entry.ip().protocol() == QAbstractSocket::IPv4Protocol;
    });
}

// Stops the timer the slot holds and schedules its deletion before storing the new one, so at most
// one query timer and one maintenance timer live at once. It uses deleteLater because
// scheduleQuery calls this from inside the firing timer's own callback.
void replaceTimer(QPointer<QTimer> &slot, QTimer *timer)
{
    if (slot) {
        slot->stop();
        slot->deleteLater();
    }
    slot = timer;
}

} // namespace

MdnsCastBrowser::MdnsCastBrowser(QObject *parent)
    : QObject(parent)
{
}

MdnsCastBrowser::MdnsCastBrowser(QList<Target> targets, QObject *parent)
    : QObject(parent)
    , m_targets(std::move(targets))
{
}

MdnsCastBrowser::~MdnsCastBrowser() = default;

void MdnsCastBrowser::start()
{
    // Restarting first closes the old sockets and timers, so a second start() never leaves
    // duplicate links or two query loops.
    stop();
    m_cache.clear();
    m_devices.clear();
    m_interval = kFirstInterval;
    m_queriesSent = 0;
    if (m_targets.isEmpty())
        openMulticastLinks();
    else
        openUnicastLink();
    if (m_sockets.isEmpty())
        throw CastError(
            QCoreApplication::translate("MdnsCastBrowser", "aucune interface réseau utilisable pour la recherche"));
    // The +1 is there because bounded() excludes its upper end; the first query then waits 20 to
    // 120 ms inclusive.
    const auto firstDelay = QRandomGenerator::global()->bounded(int(kFirstQueryMin.count()),
                                                                int(kFirstQueryMax.count()) + 1);
    scheduleQuery(milliseconds(firstDelay));
}

void MdnsCastBrowser::stop()
{
    replaceTimer(m_queryTimer, nullptr);
    replaceTimer(m_maintenanceTimer, nullptr);
    // Later: stop() may run inside a socket's own readyRead.
    for (const Link &link : std::as_const(m_sockets)) {
        // Disconnecting first keeps any readyRead already queued from reaching readPending for a
        // socket that is going away.
        link.socket->disconnect(this);
        link.socket->close();
        link.socket->deleteLater();
    }
    m_sockets.clear();
}

void MdnsCastBrowser::openMulticastLinks()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        if (!usable(iface))
            continue;
        auto *socket = new QUdpSocket(this);
        // The system's own responder usually shares the port; when it holds it alone, asking from
        // another port still gets (unicast) answers.
        const bool bound = socket->bind(QHostAddress::AnyIPv4, kMdnsPort,
                                        QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)
            || socket->bind(QHostAddress::AnyIPv4, 0);
        // A socket that cannot bind or join the group on this interface is dropped and the loop
        // moves on; start() throws only when no socket survives.
        if (!bound || !socket->joinMulticastGroup(kGroup, iface)) {
            qCWarning(lcMdns) << "cannot listen on" << iface.name() << socket->errorString();
            delete socket;
            continue;
        }
        // Queries leave through this interface with a TTL of 255.
        socket->setMulticastInterface(iface);
        socket->setSocketOption(QAbstractSocket::MulticastTtlOption, 255);
        watch(socket, iface.name());
    }
}

void MdnsCastBrowser::openUnicastLink()
{
    // When every target is on loopback, the socket binds to LocalHost only; otherwise it binds to
    // all IPv4 addresses so a remote target can reply. Port 0 lets the system pick the port.
    const bool loopbackOnly = std::all_of(m_targets.cbegin(), m_targets.cend(),
                                          [](const Target &t) { return t.address.isLoopback(); });
    auto *socket = new QUdpSocket(this);
    if (!socket->bind(loopbackOnly ? QHostAddress::LocalHost : QHostAddress::AnyIPv4, 0)) {
        qCWarning(lcMdns) << "cannot open a socket:" << socket->errorString();
        delete socket;
        return;
    }
    watch(socket, QString());
}

void MdnsCastBrowser::watch(QUdpSocket *socket, const QString &interfaceName)
{
    const Link link{socket, interfaceName};
    m_sockets.append(link);
    // The lambda captures the Link by value, so the handler keeps the interface name even after
    // m_sockets is cleared.
    connect(socket, &QUdpSocket::readyRead, this, [this, link] { readPending(link); });
}

void MdnsCastBrowser::sendQuery()
{
    // Only the first query asks for unicast answers; later ones refresh every listener's cache.
    const QByteArray query = mdns::writeQuery(kCastServiceName.toByteArray(), mdns::RecordType::Ptr,
                                              m_queriesSent == 0);
    ++m_queriesSent;
    // In multicast mode each interface socket sends one copy to the group; in unicast mode the
    // single socket sends one copy to every target.
    for (const Link &link : std::as_const(m_sockets)) {
        if (m_targets.isEmpty()) {
            link.socket->writeDatagram(query, kGroup, kMdnsPort);
            continue;
        }
        for (const Target &target : std::as_const(m_targets))
            link.socket->writeDatagram(query, target.address, target.port);
    }
}

void MdnsCastBrowser::scheduleQuery(milliseconds delay)
{
    replaceTimer(m_queryTimer, Clock::startTimer(this, delay, [this] {
                     sendQuery();
                     // The pause used now is the current interval, and the stored value doubles
                     // for the next round. The pauses run 1, 2, 4, 8, 16 and 32 s, then min(64 s,
                     // 60 s) = 60 s from then on.
                     const milliseconds next = m_interval;
                     m_interval = std::min(m_interval * 2, kMaxInterval);
                     scheduleQuery(next);
                 }));
}

void MdnsCastBrowser::readPending(const Link &link)
{
    // The pointer is re-checked on every pass because handling a datagram can emit devicesChanged,
    // and code reacting to that signal may stop the browser.
    const QPointer<QUdpSocket> socket = link.socket;
    while (socket && socket->hasPendingDatagrams())
        handleDatagram(socket->receiveDatagram(), link.interfaceName);
}

void MdnsCastBrowser::handleDatagram(const QNetworkDatagram &datagram, const QString &linkInterface)
{
    if (!datagram.isValid())
        return;
    if (m_targets.isEmpty()) {
        // Answers come from the mDNS port; anything else is not a responder.
        if (datagram.senderPort() != kMdnsPort)
            return;
    } else {
        // In unicast mode only replies from a target's exact address and port count. The V4-mapped
        // conversion makes a mapped IPv6 sender equal to its plain IPv4 target.
        const bool fromTarget = std::any_of(m_targets.cbegin(), m_targets.cend(), [&](const Target &t) {
            return t.port == datagram.senderPort()
                && t.address.isEqual(datagram.senderAddress(), QHostAddress::ConvertV4MappedToIPv4);
        });
        if (!fromTarget)
            return;
    }
    const std::optional<mdns::Message> message = mdns::parseMessage(datagram.data());
    if (!message) {
        qCDebug(lcMdns) << "malformed packet from" << datagram.senderAddress();
        return;
    }
    // Queries from other hosts, and responses with a nonzero opcode or error code, are not cached.
    if (!message->isResponse() || message->opcode() != 0 || message->rcode() != 0)
        return;

    // The interface comes from the datagram when the platform reports it, which the unicast link
    // relies on; otherwise the link's own name is used.
    const uint index = datagram.interfaceIndex();
    QString interfaceName = index > 0 ? QNetworkInterface::interfaceNameFromIndex(int(index)) : QString();
    if (interfaceName.isEmpty())
        interfaceName = linkInterface;

    const qint64 now = Clock::nowMs();
    bool changed = false;
    // Answers and additionals both feed the cache, while authority records are ignored. Placing
    // `changed` after the call keeps add() running for every record once a change has been seen.
    for (const auto *section : {&message->answers, &message->additionals}) {
        for (const mdns::ResourceRecord &record : *section)
            changed = m_cache.add(record, interfaceName, now) || changed;
    }
    if (!changed)
        return;
    publish();
    scheduleMaintenance();
}

void MdnsCastBrowser::maintain()
{
    const qint64 now = Clock::nowMs();
    // A due refresh sends a query at once, outside the doubling schedule, before expired records
    // are dropped and the list is republished.
    if (m_cache.takeRefreshDue(now))
        sendQuery();
    m_cache.expire(now);
    publish();
    scheduleMaintenance();
}

void MdnsCastBrowser::scheduleMaintenance()
{
    const std::optional<qint64> next = m_cache.nextEventMs();
    // With no pending cache event there is no maintenance timer until new records arrive.
    if (!next) {
        replaceTimer(m_maintenanceTimer, nullptr);
        return;
    }
    // An event already in the past is clamped to a zero delay.
    const milliseconds delay(std::max<qint64>(0, *next - Clock::nowMs()));
    replaceTimer(m_maintenanceTimer, Clock::startTimer(this, delay, [this] { maintain(); }));
}

void MdnsCastBrowser::publish()
{
    CastDeviceList devices = m_cache.devices();
    // Comparing with the last list keeps maintenance passes that change nothing from emitting the
    // signal.
    if (devices == m_devices)
        return;
    m_devices = std::move(devices);
    Q_EMIT devicesChanged(m_devices);
}

} // namespace calyra
