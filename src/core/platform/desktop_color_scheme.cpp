/*
 * Picks the platform's colour-scheme source: the desktop portal on Linux, null elsewhere, so
 * callers must check.
 */
#include "core/platform/desktop_color_scheme.h"

#if defined(Q_OS_LINUX)
#include "core/platform/portal_color_scheme.h"
#endif

namespace calyra {

std::unique_ptr<DesktopColorScheme> DesktopColorScheme::forThisPlatform()
{
#if defined(Q_OS_LINUX)
    return std::make_unique<PortalColorScheme>();
#else
    return nullptr;
#endif
}

} // namespace calyra
