#pragma once

#include <QString>

#include <chrono>

namespace calyra {

// One line of lyrics: when it starts (zero for plain lyrics) and its trimmed, non-empty words.
struct LyricLine
{
    std::chrono::milliseconds time{0};
    QString text;

    friend bool operator==(const LyricLine &, const LyricLine &) = default;
};

} // namespace calyra
