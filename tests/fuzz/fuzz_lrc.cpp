/*
 * Parses arbitrary UTF-8 as LRC lyrics and checks the lines. Each must have non-empty, trimmed,
 * single-line text and a time within 0 to kLatestMs. The lines are sorted by time. For each start
 * time, activeLyricLine must pick the last line that has started.
 */
#include "core/models/lrc.h"

#include "fuzz_require.h"

#include <cstdint>
#include <cstdlib>

using namespace calyra;

namespace {

// The latest time a tag can write: [999:99.999].
constexpr qint64 kLatestMs = (999 * 60 + 99) * 1000 + 999;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<LyricLine> lines = parseLrc(text);
    REQUIRE(lines.size() <= text.count(u'[') && lines.size() <= text.count(u'\n') + 1);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const LyricLine &line = lines.at(i);
        REQUIRE(!line.text.isEmpty() && line.text == line.text.trimmed() && !line.text.contains(u'\n'));
        REQUIRE(line.time.count() >= 0 && line.time.count() <= kLatestMs);
        if (i > 0)
            REQUIRE(lines.at(i - 1).time <= line.time);
    }

    // The active line is the last one already started.
    REQUIRE(activeLyricLine(lines, -1) == -1);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qint64 start = lines.at(i).time.count();
        const int active = activeLyricLine(lines, start);
        // Example: lines at 1000, 1000 and 2000. For i = 0, start is 1000, and the active line
        // must be 1, the last line at 1000.
        REQUIRE(active >= i && lines.at(active).time.count() == start);
        REQUIRE(active + 1 == lines.size() || lines.at(active + 1).time.count() > start);
        REQUIRE(activeLyricLine(lines, start - 1) < i);
    }
    // With no lines this expects -1.
    REQUIRE(activeLyricLine(lines, kLatestMs) == lines.size() - 1);
    return 0;
}
