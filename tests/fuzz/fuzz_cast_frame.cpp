// Feeds arbitrary bytes to the Cast frame reader, cut into chunks chosen by the input itself, and
// checks that the cutting changes nothing and that every frame it accepts survives a round trip.
#include "core/cast/cast_frame_reader.h"
#include "core/cast/cast_frame_writer.h"

#include <QLoggingCategory>

#include <cstdint>
#include <cstdlib>

namespace {

struct Outcome
{
    QList<calyra::CastFrame> frames;
    bool intact = true;
    int rejected = 0;
};

Outcome readInChunks(QByteArrayView bytes, quint32 seed)
{
    calyra::CastFrameReader reader;
    Outcome outcome;
    qsizetype at = 0;
    while (at < bytes.size()) {
        // Chunks of 1 to 64 bytes, now and then up to 4 KiB, as the seed decides.
        seed = seed * 1103515245u + 12345u;
        const qsizetype limit = (seed >> 16) % 8 == 0 ? 4096 : 64;
        const qsizetype size = std::min<qsizetype>(bytes.size() - at, 1 + qsizetype((seed >> 8) % limit));
        outcome.intact = reader.feed(bytes.sliced(at, size)) && outcome.intact;
        outcome.frames += reader.takeFrames();
        at += size;
    }
    outcome.rejected = reader.rejectedFrames();
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("calyra.cast.*=false"));
        return true;
    }();
    (void)quiet;
    if (size < 1)
        return 0;
    const quint32 seed = data[0];
    const QByteArrayView bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));

    calyra::CastFrameReader whole;
    Outcome once;
    once.intact = whole.feed(bytes);
    once.frames = whole.takeFrames();
    once.rejected = whole.rejectedFrames();

    const Outcome chunked = readInChunks(bytes, seed);
    if (chunked.frames != once.frames || chunked.intact != once.intact || chunked.rejected != once.rejected)
        std::abort();

    for (const calyra::CastFrame &frame : once.frames) {
        const QByteArray encoded = calyra::encodeCastFrame(frame);
        // Invalid UTF-8 in a text field comes back as U+FFFD, which can grow past the cap.
        if (encoded.isEmpty())
            continue;
        calyra::CastFrameReader again;
        if (!again.feed(encoded))
            std::abort();
        const QList<calyra::CastFrame> decoded = again.takeFrames();
        if (decoded.size() != 1 || decoded.front() != frame)
            std::abort();
    }
    return 0;
}
