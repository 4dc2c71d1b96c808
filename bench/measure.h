#pragma once

#include <QByteArray>
#include <QElapsedTimer>

#include <functional>
#include <vector>

namespace calyra::bench {

[[nodiscard]] double msSince(const QElapsedTimer &timer);

// Runs the event loop until `done` holds; false after `timeoutMs`.
bool spinUntil(const std::function<bool()> &done, int timeoutMs = 10000);

struct Spread
{
    double median = 0;
    double min = 0;
    double max = 0;
};

// Of at least one value.
[[nodiscard]] Spread spread(std::vector<double> values);

// A field of /proc/self/smaps_rollup ("Rss", "Pss") in KiB; -1 where the kernel has none.
[[nodiscard]] qint64 rollupKiB(const QByteArray &field);

} // namespace calyra::bench
