/*
 * Exposes the root's UpdatePromptController to QML and forwards its message requests to the
 * MessageBar singleton. It re-attaches on every root change, and the controller is null while no
 * root is installed.
 */
#include "shared/updates.h"

#include "app/app_bridge.h"
#include "app/composition_root.h"
#include "features/update/update_prompt_controller.h"
#include "shared/message_bar.h"

#include <QQmlEngine>

namespace calyra {

Updates::Updates(QQmlEngine *engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
{
    connect(&AppBridge::instance(), &AppBridge::rootChanged, this, &Updates::attach);
    attach();
}

Updates *Updates::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    return new Updates(qmlEngine);
}

void Updates::attach()
{
    // Connections to the previous controller are dropped so that no message is shown twice after a
    // root swap.
    if (m_controller)
        m_controller->disconnect(this);
    m_controller = AppBridge::installed() ? &AppBridge::root().updatePromptProvider() : nullptr;
    if (m_controller) {
        connect(m_controller, &UpdatePromptController::messageRequested, this, [this](const QString &text, int ms) {
            const int type = qmlTypeId("Calyra.App", 1, 0, "MessageBar");
            // The singleton is looked up at each message; if it cannot be found, the message is
            // dropped.
            if (auto *bar = m_engine->singletonInstance<MessageBar *>(type))
                bar->show(text, ms);
        });
    }
    Q_EMIT controllerChanged();
}

} // namespace calyra
