#pragma once

#include "core/audio/playback_state.h"

#include <QSizeF>

namespace calyra {

// Layout choices of the full player, from the window's size or the width its body has.
struct NowPlayingLayout
{
    static constexpr double sidePanelMinimumWidth = 860;
    static constexpr double lyricsButtonBelowWidth = 860;

    // The side of the square artwork: the smaller of a width candidate and a height candidate.
    [[nodiscard]] static double artworkSide(QSizeF window);
    // Narrow windows reach the lyrics through a dialog instead of the side panel.
    [[nodiscard]] static bool showsLyricsButton(double windowWidth) { return windowWidth < lyricsButtonBelowWidth; }
    [[nodiscard]] static bool showsSidePanel(double bodyWidth) { return bodyWidth >= sidePanelMinimumWidth; }
};

// The repeat button's cycle: none → all → one → none. Any other mode starts again at none.
[[nodiscard]] RepeatMode nextRepeatMode(RepeatMode current);

} // namespace calyra
