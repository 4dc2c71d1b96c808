/*
 * Builds the settings screen controller from the composition root's services and forwards its
 * shown state and message requests. Without an installed bridge no controller is made, so shown
 * reads false and setShown does nothing.
 */
#include "shared/profile_settings.h"

#include "app/app_bridge.h"
#include "app/composition_root.h"
#include "features/settings/settings_screen_controller.h"
#include "shared/message_bar.h"

#include <QQmlEngine>

namespace calyra {

ProfileSettings::ProfileSettings(QObject *parent)
    : QObject(parent)
{
    if (!AppBridge::installed())
        return;
    CompositionRoot &root = AppBridge::root();
    // Created only here; a bridge installed later does not give this object a controller.
    m_controller = std::make_unique<SettingsScreenController>(SettingsScreenController::Services{
        .settings = root.settingsRepositoryProvider(),
        .clients = root.dioProvider(),
        .session = root.sessionState(),
        .router = root.appRouterProvider(),
        .themeMode = root.themeModeProvider(),
        .updates = root.updatePromptProvider(),
        .checkForUpdate = root.updateCheckProvider(),
    });
    connect(m_controller.get(), &SettingsScreenController::shownChanged, this, &ProfileSettings::shownChanged);
    // Each message request goes to the QML message bar singleton with the controller's duration.
    // It is dropped when this object has no QML engine or the bar cannot be found.
    connect(m_controller.get(), &SettingsScreenController::messageRequested, this, [this](const QString &text, int ms) {
        QQmlEngine *engine = qmlEngine(this);
        const int type = qmlTypeId("Calyra.App", 1, 0, "MessageBar");
        if (auto *bar = engine ? engine->singletonInstance<MessageBar *>(type) : nullptr)
            bar->show(text, ms);
    });
}

ProfileSettings::~ProfileSettings() = default;

bool ProfileSettings::shown() const
{
    return m_controller && m_controller->shown();
}

void ProfileSettings::setShown(bool shown)
{
    if (m_controller)
        m_controller->setShown(shown);
}

} // namespace calyra
