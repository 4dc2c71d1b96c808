#pragma once

#include "features/bootstrap/splash_controller.h"

#include <QtQml/qqmlregistration.h>

namespace calyra {

// The splash screen's controller as the screen declares it: one per visit, wired to the
// services of the installed composition root.
// The base named in full: QML's type registration does not look names up in our namespace.
class SplashScreenController : public calyra::SplashController
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SplashController)

public:
    explicit SplashScreenController(QObject *parent = nullptr);
};

} // namespace calyra
