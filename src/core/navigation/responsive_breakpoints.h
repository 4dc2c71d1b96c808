#pragma once

#include <QSizeF>

namespace calyra {

// Layout tests on the window's size in logical pixels.
struct ResponsiveBreakpoints
{
    static constexpr double desktopWidth = 1100;
    static constexpr double railMinimumWidth = 720;
    static constexpr double extendedRailWidth = 1080;

    [[nodiscard]] static bool isDesktop(QSizeF window) { return window.width() >= desktopWidth; }
    // Square counts as portrait.
    [[nodiscard]] static bool isLandscape(QSizeF window) { return window.width() > window.height(); }
    [[nodiscard]] static bool useRailNavigation(QSizeF window)
    {
        return isDesktop(window) || (window.width() >= railMinimumWidth && isLandscape(window));
    }
    // The rail shows its title, labels and footer.
    [[nodiscard]] static bool extendedRail(QSizeF window) { return window.width() >= extendedRailWidth; }
};

} // namespace calyra
