#include "features/player/now_playing_layout.h"

#include "core/navigation/responsive_breakpoints.h"

#include <algorithm>

namespace calyra {

double NowPlayingLayout::artworkSide(QSizeF window)
{
    // A 400 × 800 phone gives min(336, 304) = 304; a desktop 1000 high gives min(380, 320) = 320.
    const double byWidth = ResponsiveBreakpoints::isDesktop(window) ? 380.0
                                                                    : std::clamp(window.width() - 64, 180.0, 420.0);
    const double byHeight = std::clamp(0.38 * window.height(), 160.0, 320.0);
    return std::min(byWidth, byHeight);
}

RepeatMode nextRepeatMode(RepeatMode current)
{
    switch (current) {
    case RepeatMode::None:
        return RepeatMode::All;
    case RepeatMode::All:
        return RepeatMode::One;
    case RepeatMode::One:
    // Group, like One, falls back to None.
    case RepeatMode::Group:
        break;
    }
    return RepeatMode::None;
}

} // namespace calyra
