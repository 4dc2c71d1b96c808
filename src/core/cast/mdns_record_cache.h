#pragma once

#include "core/cast/cast_device.h"
#include "core/cast/mdns_message.h"

#include <QList>
#include <QString>

#include <optional>

namespace calyra {

inline constexpr QByteArrayView kCastServiceName = "_googlecast._tcp.local";

// The records of cast receivers heard so far, per interface, each until its TTL runs out. A
// device is assembled by name (service PTR → instance → SRV target → A), never by the order
// records arrived in, so it may be spread over several packets.
class MdnsRecordCache
{
public:
    // True when the record was stored (new or refreshed) or removed. A TTL of 0 removes it.
    bool add(const mdns::ResourceRecord &record, const QString &interfaceName, qint64 nowMs);
    // Drops the records whose TTL ran out; true when any did.
    bool expire(qint64 nowMs);
    // True when a listed service has lived 80% of its TTL and should be asked for again; each
    // record says so once.
    bool takeRefreshDue(qint64 nowMs);
    // When expire() or takeRefreshDue() next has something to do.
    [[nodiscard]] std::optional<qint64> nextEventMs() const;
    // Devices with an address, a port and a name, one per id (the interface heard first wins),
    // sorted by name.
    [[nodiscard]] CastDeviceList devices() const;
    [[nodiscard]] qsizetype size() const { return m_entries.size(); }
    void clear() { m_entries.clear(); }

private:
    struct Entry
    {
        mdns::ResourceRecord record;
        QString interfaceName;
        qint64 receivedMs = 0;
        qint64 expiresMs = 0;
        qint64 refreshMs = 0;
        bool refreshAsked = false;
    };

    [[nodiscard]] const Entry *find(const QString &interfaceName, QByteArrayView name, mdns::RecordType type) const;
    [[nodiscard]] std::optional<CastDevice> assemble(const Entry &pointer) const;

    QList<Entry> m_entries;
};

} // namespace calyra
