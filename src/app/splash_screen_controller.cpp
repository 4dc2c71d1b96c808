/*
 * Builds the splash controller from the installed composition root. It hands the base the
 * bootstrap source and step callbacks that reach the palette, the startup update check, the router
 * and the bootstrap provider.
 */
#include "app/splash_screen_controller.h"

#include "app/app_bridge.h"
#include "app/composition_root.h"
#include "core/navigation/router.h"
#include "core/theme/theme_controller.h"
#include "features/bootstrap/bootstrap_provider.h"

namespace calyra {

namespace {

SplashController::Steps stepsOf(CompositionRoot &root)
{
    ThemeController &theme = root.themeControllerProvider();
    Router &router = root.appRouterProvider();
    BootstrapProvider &bootstrap = root.bootstrapProvider();
    // The lambdas capture references to the root and its services, so those objects must outlive
    // the controller.
    return {
        .syncPalette = [&theme] { return theme.syncFromApi(); },
        .startupUpdateCheck = [&root](QObject *screen) { return root.runStartupUpdateCheck(screen); },
        .goHome = [&router] { router.go(QStringLiteral("/home")); },
        .retry = [&bootstrap] { bootstrap.invalidate(); },
    };
}

} // namespace

SplashScreenController::SplashScreenController(QObject *parent)
    : SplashController(AppBridge::root().bootstrapProvider().bootstrap(), stepsOf(AppBridge::root()), parent)
{
}

} // namespace calyra
