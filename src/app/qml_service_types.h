/*
 * Makes existing C++ service classes known to QML under short type names without touching those
 * classes. Each struct is a foreign-type shim whose Q_GADGET lets QML type registration read its
 * macros. Because each is marked uncreatable, QML can name and use these types but never
 * instantiate them. The reason string says where an instance comes from instead.
 */
#pragma once

#include "core/navigation/router.h"
#include "core/reactive/data_source_base.h"
#include "core/session/session_state.h"
#include "core/theme/theme_controller.h"
#include "core/theme/theme_mode_controller.h"
#include "features/auth/login_controller.h"
#include "features/auth/sso_controller.h"

#include <QtQml/qqmlregistration.h>

// The services QML reaches through App, made known to QML by name. They are created by the
// composition root only.
namespace calyra::qml {

struct RouterType
{
    Q_GADGET
    QML_FOREIGN(calyra::Router)
    QML_NAMED_ELEMENT(Router)
    QML_UNCREATABLE("App.router")
};

struct SessionStateType
{
    Q_GADGET
    QML_FOREIGN(calyra::SessionState)
    QML_NAMED_ELEMENT(SessionState)
    QML_UNCREATABLE("App.session")
};

struct SsoControllerType
{
    Q_GADGET
    QML_FOREIGN(calyra::SsoController)
    QML_NAMED_ELEMENT(SsoController)
    QML_UNCREATABLE("App.sso")
};

struct LoginControllerType
{
    Q_GADGET
    QML_FOREIGN(calyra::LoginController)
    QML_NAMED_ELEMENT(LoginController)
    QML_UNCREATABLE("App.login")
};

struct ThemeControllerType
{
    Q_GADGET
    QML_FOREIGN(calyra::ThemeController)
    QML_NAMED_ELEMENT(ThemeController)
    QML_UNCREATABLE("App.palette")
};

struct ThemeModeControllerType
{
    Q_GADGET
    QML_FOREIGN(calyra::ThemeModeController)
    QML_NAMED_ELEMENT(ThemeModeController)
    QML_UNCREATABLE("App.themeMode")
};

// Names the shared base class, so QML sees each screen's data source under one type. Its reason
// points to screen controllers rather than an App property.
struct DataSourceType
{
    Q_GADGET
    QML_FOREIGN(calyra::DataSourceBase)
    QML_NAMED_ELEMENT(DataSource)
    QML_UNCREATABLE("Data sources are held by their screens' controllers")
};

} // namespace calyra::qml
