/*
 * Stores the mDNS records that describe cast receivers, each tagged with the interface it came
 * from, and rebuilds device entries from them on demand. add() filters each incoming record and
 * applies the goodbye (TTL 0) and cache-flush rules. It then either replaces a matching entry or
 * appends a new one, up to a fixed cap. A caller's timer uses nextEventMs() to know when to call
 * expire(), which drops dead entries, and takeRefreshDue(), which marks service pointers due for a
 * fresh query. devices() walks the stored PTR entries and joins each to its SRV, A and optional
 * TXT records through find(), all on the pointer's interface.
 */
#include "core/cast/mdns_record_cache.h"

#include <QSet>

#include <algorithm>

namespace calyra {

namespace {

using mdns::RecordType;
using mdns::ResourceRecord;

// A busy or hostile network must not grow the cache without end.
constexpr qsizetype kMaxEntries = 1024;
// Records of the same name and type within a second of a cache-flush record are its siblings.
constexpr qint64 kFlushGraceMs = 1000;

// True only when something precedes the suffix, compared without ASCII case: "Living
// Room._googlecast._tcp.local" passes, while the bare suffix does not.
bool isInstanceName(QByteArrayView name)
{
    const QByteArrayView suffix = "._googlecast._tcp.local";
    return name.size() > suffix.size() && name.last(suffix.size()).compare(suffix, Qt::CaseInsensitive) == 0;
}

bool isRelevant(const ResourceRecord &record)
{
    if (record.rrclass != mdns::kClassIn)
        return false;
    switch (record.type) {
    case RecordType::Ptr:
        // Only pointers from the cast service to a cast instance are kept; pointers of other
        // services are ignored.
        return mdns::sameName(record.name, kCastServiceName) && isInstanceName(record.ptrName);
    case RecordType::Srv:
    case RecordType::Txt:
        return isInstanceName(record.name);
    // Host names carry no cast suffix, so every IN-class A record is kept; those no device points
    // at simply expire with their TTL.
    case RecordType::A:
        return true;
    case RecordType::Aaaa:
        // IPv4 only: the media proxy hands the device an IPv4 literal, and mDNS IPv6 answers are
        // mostly link-local.
        return false;
    }
    return false;
}

bool sameData(const ResourceRecord &a, const ResourceRecord &b)
{
    // Callers have already matched the types, so a's type picks the fields to compare. Target
    // names compare without case, and TXT strings compare byte for byte and in order.
    switch (a.type) {
    case RecordType::Ptr:
        return mdns::sameName(a.ptrName, b.ptrName);
    case RecordType::Srv:
        return mdns::sameName(a.srv.target, b.srv.target) && a.srv.port == b.srv.port
            && a.srv.priority == b.srv.priority && a.srv.weight == b.srv.weight;
    case RecordType::Txt:
        return a.txt == b.txt;
    case RecordType::A:
    case RecordType::Aaaa:
        return a.address == b.address;
    }
    return false;
}

bool usableAddress(const QHostAddress &address)
{
    return !address.isNull() && address != QHostAddress(QHostAddress::AnyIPv4) && !address.isMulticast()
        && !address.isBroadcast();
}

// Turns TXT strings into metadata: the key before the first '=' is lowercased and the rest is the
// value. "Id=ab=c" gives id → "ab=c", "flag" gives flag → empty, and "=x" is skipped for its empty
// key.
QMap<QString, QString> readTxt(const QList<QByteArray> &strings)
{
    QMap<QString, QString> metadata;
    for (const QByteArray &text : strings) {
        const qsizetype equals = text.indexOf('=');
        const QByteArray key = (equals < 0 ? text : text.left(equals)).toLower();
        if (key.isEmpty())
            continue;
        const QString name = QString::fromUtf8(key);
        // Only the first occurrence of a key counts.
        if (!metadata.contains(name))
            metadata.insert(name, equals < 0 ? QString() : QString::fromUtf8(text.mid(equals + 1)));
    }
    return metadata;
}

} // namespace

bool MdnsRecordCache::add(const ResourceRecord &record, const QString &interfaceName, qint64 nowMs)
{
    if (!isRelevant(record))
        return false;
    // Matches on interface, type, name and data, so one name can hold several records of one type
    // that differ in their data.
    auto sameRecord = [&](const Entry &e) {
        return e.interfaceName == interfaceName && e.record.type == record.type
            && mdns::sameName(e.record.name, record.name) && sameData(e.record, record);
    };
    // A goodbye record removes only the exact matching entry; the return says whether one was
    // there.
    if (record.ttl == 0)
        return m_entries.removeIf(sameRecord) > 0;

    bool changed = false;
    // A flush spares records with the same data and those received within the last second, so
    // records of one set sent together do not remove each other.
    if (record.cacheFlush) {
        changed = m_entries.removeIf([&](const Entry &e) {
            return e.interfaceName == interfaceName && e.record.type == record.type
                && mdns::sameName(e.record.name, record.name) && !sameData(e.record, record)
                && nowMs - e.receivedMs > kFlushGraceMs;
        }) > 0;
    }
    // With a TTL of 120 s received at t, the entry expires at t + 120000 ms and is due a refresh
    // at t + 96000 ms.
    const qint64 lifetimeMs = qint64(record.ttl) * 1000;
    Entry entry{record, interfaceName, nowMs, nowMs + lifetimeMs, nowMs + lifetimeMs * 4 / 5, false};
    const auto existing = std::find_if(m_entries.begin(), m_entries.end(), sameRecord);
    // A repeat replaces the entry in place, which also clears refreshAsked so the next 80% point
    // asks again. This path works even when the cache is full.
    if (existing != m_entries.end()) {
        *existing = std::move(entry);
        return true;
    }
    // At the cap a new record is dropped; the result still reports any flush removals made above.
    if (m_entries.size() >= kMaxEntries)
        return changed;
    m_entries.append(std::move(entry));
    return true;
}

bool MdnsRecordCache::expire(qint64 nowMs)
{
    // An entry whose expiry equals nowMs counts as expired.
    return m_entries.removeIf([nowMs](const Entry &e) { return e.expiresMs <= nowMs; }) > 0;
}

bool MdnsRecordCache::takeRefreshDue(qint64 nowMs)
{
    bool due = false;
    for (Entry &e : m_entries) {
        // Only PTR entries are refreshed. refreshAsked keeps each from being reported again until
        // add() replaces the entry.
        if (e.record.type == RecordType::Ptr && !e.refreshAsked && e.refreshMs <= nowMs) {
            e.refreshAsked = true;
            due = true;
        }
    }
    return due;
}

std::optional<qint64> MdnsRecordCache::nextEventMs() const
{
    std::optional<qint64> next;
    for (const Entry &e : m_entries) {
        // Each entry's next moment is its expiry, or its refresh time while that is still pending.
        // The earliest over all entries is returned, and nothing for an empty cache.
        qint64 at = e.expiresMs;
        if (e.record.type == RecordType::Ptr && !e.refreshAsked)
            at = std::min(at, e.refreshMs);
        if (!next || at < *next)
            next = at;
    }
    return next;
}

const MdnsRecordCache::Entry *MdnsRecordCache::find(const QString &interfaceName, QByteArrayView name,
                                                    RecordType type) const
{
    // Takes the first match in list order. For SRV a later match wins only with a strictly lower
    // priority, so ties keep the earlier one.
    const Entry *best = nullptr;
    for (const Entry &e : m_entries) {
        if (e.interfaceName != interfaceName || e.record.type != type || !mdns::sameName(e.record.name, name))
            continue;
        if (!best || (type == RecordType::Srv && e.record.srv.priority < best->record.srv.priority))
            best = &e;
    }
    return best;
}

std::optional<CastDevice> MdnsRecordCache::assemble(const Entry &pointer) const
{
    const QByteArray &instance = pointer.record.ptrName;
    // Follows instance → SRV → A on the pointer's interface only. A missing SRV, port 0, a missing
    // A or an unusable address yields no device, while TXT is optional.
    const Entry *srv = find(pointer.interfaceName, instance, RecordType::Srv);
    if (!srv || srv->record.srv.port == 0)
        return std::nullopt;
    const Entry *host = find(pointer.interfaceName, srv->record.srv.target, RecordType::A);
    if (!host || !usableAddress(host->record.address))
        return std::nullopt;
    const Entry *txt = find(pointer.interfaceName, instance, RecordType::Txt);

    CastDevice device;
    device.metadata = txt ? readTxt(txt->record.txt) : QMap<QString, QString>();
    // The id comes from TXT "id", else the full instance name. The name comes from TXT "fn", else
    // the instance's first label, and a blank name drops the device.
    device.id = device.metadata.value(QStringLiteral("id"));
    if (device.id.isEmpty())
        device.id = QString::fromUtf8(instance);
    device.name = device.metadata.value(QStringLiteral("fn")).trimmed();
    if (device.name.isEmpty())
        device.name = QString::fromUtf8(mdns::firstLabel(instance)).trimmed();
    if (device.name.isEmpty())
        return std::nullopt;
    device.address = host->record.address;
    device.port = srv->record.srv.port;
    device.interfaceName = host->interfaceName;
    return device;
}

CastDeviceList MdnsRecordCache::devices() const
{
    CastDeviceList devices;
    QSet<QString> ids;
    // Entries are visited in storage order, so for an id heard on several interfaces the first
    // stored PTR wins and later ones are skipped.
    for (const Entry &e : m_entries) {
        if (e.record.type != RecordType::Ptr)
            continue;
        std::optional<CastDevice> device = assemble(e);
        if (!device || ids.contains(device->id))
            continue;
        ids.insert(device->id);
        devices.append(std::move(*device));
    }
    // Names compare without case; equal names fall back to the id, so the order does not depend on
    // storage order.
    std::sort(devices.begin(), devices.end(), [](const CastDevice &a, const CastDevice &b) {
        const int byName = a.name.compare(b.name, Qt::CaseInsensitive);
        return byName != 0 ? byName < 0 : a.id < b.id;
    });
    return devices;
}

} // namespace calyra
