#pragma once

#include "core/models/lyric_line.h"

#include <QList>
#include <QString>

namespace calyra {

// Time-coded lines of LRC text, earliest first. Lines without a valid leading time tag or
// without words are skipped; only the first tag of a line is read. Never fails.
[[nodiscard]] QList<LyricLine> parseLrc(const QString &text);

// Index of the last line starting at or before `positionMs`, -1 before the first line.
[[nodiscard]] int activeLyricLine(const QList<LyricLine> &lines, qint64 positionMs);

} // namespace calyra
