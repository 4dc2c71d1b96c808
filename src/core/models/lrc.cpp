/*
 * Parses LRC lyric text into time-ordered lines and finds the line that applies at a playback
 * position. activeLyricLine expects the sorted order that parseLrc returns.
 */
#include "core/models/lrc.h"

#include <QRegularExpression>

#include <algorithm>

namespace calyra {

QList<LyricLine> parseLrc(const QString &text)
{
    // Minutes take one to three digits and seconds exactly two. An optional fraction follows '.'
    // or ':', and everything after the tag and any spaces is the words.
    static const QRegularExpression pattern(QStringLiteral(R"(^\[(\d{1,3}):(\d{2})(?:[.:](\d{1,3}))?\]\s*(.*)$)"));

    QList<LyricLine> lines;
    for (const QStringView piece : QStringView(text).split(u'\n')) {
        // Trimming also drops a trailing '\r', so CRLF text parses like LF text.
        const QStringView line = piece.trimmed();
        if (line.isEmpty())
            continue;
        const QRegularExpressionMatch match = pattern.match(line);
        if (!match.hasMatch())
            continue;
        const QString words = match.captured(4).trimmed();
        if (words.isEmpty())
            continue;
        const qint64 minutes = match.capturedView(1).toLongLong();
        const qint64 seconds = match.capturedView(2).toLongLong();
        qint64 fractionMs = 0;
        if (match.hasCaptured(3)) {
            // One digit is tenths, two are hundredths, three are milliseconds.
            fractionMs = match.captured(3).leftJustified(3, u'0').toLongLong();
        }
        // For [01:02.5] the time is (1*60+2)*1000+500 = 62500 ms. Seconds are not range-checked,
        // so [00:75] gives 75000.
        lines.append(LyricLine{std::chrono::milliseconds((minutes * 60 + seconds) * 1000 + fractionMs), words});
    }
    // The stable sort keeps lines with equal times in their text order.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const LyricLine &a, const LyricLine &b) { return a.time < b.time; });
    return lines;
}

int activeLyricLine(const QList<LyricLine> &lines, qint64 positionMs)
{
    int active = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The loop stops at the first line starting after the position. With lines at 0, 62500 and
        // 70000 and position 62500, the answer is 1.
        if (lines.at(i).time.count() > positionMs)
            break;
        active = int(i);
    }
    return active;
}

} // namespace calyra
