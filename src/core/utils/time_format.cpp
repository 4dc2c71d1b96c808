/*
 * Renders millisecond counts as track times, truncating to whole seconds and treating negative
 * values as zero.
 */
#include "core/utils/time_format.h"

namespace calyra {

QString formatMs(qint64 milliseconds)
{
    // 125999 ms gives 125 s, so "2:05". Minutes have no cap, so 3725000 gives "62:05".
    const qint64 totalSeconds = milliseconds > 0 ? milliseconds / 1000 : 0;
    const qint64 minutes = totalSeconds / 60;
    const qint64 seconds = totalSeconds % 60;
    return QStringLiteral("%1:%2").arg(minutes).arg(seconds, 2, 10, QLatin1Char('0'));
}

QString formatDuration(std::chrono::milliseconds duration)
{
    return formatMs(duration.count());
}

QString formatPlaybackTime(qint64 milliseconds)
{
    const qint64 totalSeconds = milliseconds > 0 ? milliseconds / 1000 : 0;
    // From 3600 s on, the hours field appears: 3725000 gives "1:02:05".
    if (totalSeconds < 3600)
        return formatMs(milliseconds);
    return QStringLiteral("%1:%2:%3")
        .arg(totalSeconds / 3600)
        .arg(totalSeconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(totalSeconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace calyra
