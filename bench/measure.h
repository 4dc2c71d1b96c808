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

// "  label  median (min-max)" in ms, the label padded to `width`.
void printSpread(const char *label, const Spread &summary, int width = 34);

// The first argument as a count of runs, at least 1; `fallback` without one.
[[nodiscard]] int runsArgument(int argc, char **argv, int fallback);

// A field of /proc/self/smaps_rollup ("Rss", "Pss") in KiB; -1 where the kernel has none.
[[nodiscard]] qint64 rollupKiB(const QByteArray &field);

// A field of /proc/self/status ("VmRSS", "VmHWM") in KiB; -1 where the kernel has none.
[[nodiscard]] qint64 statusKiB(const QByteArray &field);

} // namespace calyra::bench
