#pragma once

#include "core/theme/color_scheme.h"
#include "core/theme/theme_palette.h"

#include <QColor>

namespace calyra {

// The dark colour scheme derived from the server's palette.
class CalyraColors
{
public:
    CalyraColors() = delete;

    [[nodiscard]] static ColorScheme darkFromPalette(const ThemePalette &palette);
};

// Relative luminance as WCAG 2.0 defines it, from 0 (black) to 1 (white); alpha is ignored.
[[nodiscard]] double relativeLuminance(const QColor &color);

// Black or white, whichever contrasts more with a colour of this luminance; a tie gives black.
[[nodiscard]] QColor bestContrastOnLuminance(double luminance);

// Black or white, whichever reads better on `background`; a tie gives black.
[[nodiscard]] QColor bestContrastOn(const QColor &background);

} // namespace calyra
