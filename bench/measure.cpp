#include "measure.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace calyra::bench {

double msSince(const QElapsedTimer &timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

bool spinUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // The overload with a time limit drops WaitForMoreEvents and polls: a spinning bench takes a core
    // from the processes it measures. This one sleeps until an event, at least every 5 ms.
    QTimer wake;
    wake.start(5);
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

Spread spread(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return {n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2, values.front(), values.back()};
}

void printSpread(const char *label, const Spread &summary, int width)
{
    std::printf("  %-*s median %7.2f ms   (%.2f-%.2f)\n", width, label, summary.median, summary.min, summary.max);
}

int runsArgument(int argc, char **argv, int fallback)
{
    return argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : fallback;
}

namespace {

// "Field:   1234 kB" lines, as the kernel writes its per-process summaries.
qint64 kibField(const QString &path, const QByteArray &field)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

} // namespace

qint64 rollupKiB(const QByteArray &field)
{
    return kibField(QStringLiteral("/proc/self/smaps_rollup"), field);
}

qint64 statusKiB(const QByteArray &field)
{
    return kibField(QStringLiteral("/proc/self/status"), field);
}

} // namespace calyra::bench
