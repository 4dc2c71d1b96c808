/*
 * Parses arbitrary bytes as an mDNS message, which must write back and parse to an equal message.
 * Its answer and additional records go into an MdnsRecordCache at time 1000. Every device reported
 * must have a name, an address and a nonzero port. Refresh and expiry run 3'600'000 later.
 */
#include "core/cast/mdns_message.h"
#include "core/cast/mdns_record_cache.h"

#include <cstdint>
#include <cstdlib>

using namespace calyra;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto message = mdns::parseMessage(QByteArrayView(data, qsizetype(size)));
    if (!message)
        return 0;

    // Whatever was read writes back and reads the same.
    const auto again = mdns::parseMessage(mdns::writeMessage(*message));
    if (!again || !(*again == *message))
        std::abort();

    MdnsRecordCache cache;
    for (const auto *section : {&message->answers, &message->additionals}) {
        for (const mdns::ResourceRecord &record : *section)
            cache.add(record, QStringLiteral("eth0"), 1000);
    }
    const CastDeviceList devices = cache.devices();
    for (const CastDevice &device : devices) {
        if (device.name.isEmpty() || device.address.isNull() || device.port == 0)
            std::abort();
    }
    cache.takeRefreshDue(1000 + 3'600'000);
    cache.expire(1000 + 3'600'000);
    return 0;
}
