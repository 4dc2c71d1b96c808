/*
 * Builds the dark colour scheme from the server palette and picks black or white for text by WCAG
 * relative luminance. Only the accent's on-colour is computed; the other on-colours and the error
 * and background roles are fixed values.
 */
#include "core/theme/calyra_colors.h"

#include <cmath>

namespace calyra {

namespace {

double linearChannel(int value)
{
    // Converts an sRGB channel to linear light. Channel 255 gives 1.0; channel 10 gives 0.0392,
    // below the threshold, so 0.0392 / 12.92 ≈ 0.00304.
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

ColorScheme CalyraColors::darkFromPalette(const ThemePalette &palette)
{
    const QColor black = QColor::fromRgba(0xFF000000);
    const QColor white = QColor::fromRgba(0xFFFFFFFF);
    return ColorScheme{
        .dark = true,
        .primary = palette.accent(),
        .onPrimary = bestContrastOn(palette.accent()),
        .secondary = palette.secondary(),
        .onSecondary = black,
        .error = QColor::fromRgba(0xFFCF6679),
        .onError = black,
        .surface = palette.darkSurface(),
        .onSurface = palette.text(),
        .background = QColor::fromRgba(0xFF121212),
        .onBackground = white,
        .surfaceContainer = palette.darkSurface(),
        .surfaceContainerHigh = palette.darkCard(),
        .surfaceContainerHighest = palette.darkCard(),
    };
}

double relativeLuminance(const QColor &color)
{
    const QRgb rgb = color.rgb();
    return 0.2126 * linearChannel(qRed(rgb)) + 0.7152 * linearChannel(qGreen(rgb)) + 0.0722 * linearChannel(qBlue(rgb));
}

QColor bestContrastOnLuminance(double luminance)
{
    // These are the contrast ratios against black (luminance 0) and white (luminance 1). For L =
    // 0.5: onBlack = 11, onWhite ≈ 1.91, so black.
    const double onBlack = (luminance + 0.05) / 0.05;
    const double onWhite = 1.05 / (luminance + 0.05);
    // At the crossing (L ≈ 0.1791) the two ratios differ only by rounding; that counts as a tie.
    const bool black = onBlack >= onWhite * (1 - 1e-12);
    return QColor::fromRgba(black ? 0xFF000000 : 0xFFFFFFFF);
}

QColor bestContrastOn(const QColor &background)
{
    return bestContrastOnLuminance(relativeLuminance(background));
}

} // namespace calyra
