/*
 * Holds what all screen flows share: a shown flag, a count of changes in flight behind busy, and
 * helpers for messages and navigation. The helpers go through the installed bridge, and only while
 * the screen is shown.
 */
#include "shared/screen_flow.h"

#include "app/app_bridge.h"
#include "app/composition_root.h"
#include "core/navigation/router.h"
#include "shared/message_bar.h"

#include <QQmlEngine>

namespace calyra {

ScreenFlow::ScreenFlow(QObject *parent)
    : QObject(parent)
{
}

void ScreenFlow::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    Q_EMIT shownChanged();
}

DataProviders *ScreenFlow::dataProviders()
{
    return AppBridge::installed() ? &AppBridge::root().dataProviders() : nullptr;
}

void ScreenFlow::beginSending()
{
    // Only the step from 0 to 1 emits; starting a third change while two run leaves busy as it
    // was.
    if (++m_sending == 1)
        Q_EMIT busyChanged();
}

void ScreenFlow::endSending()
{
    // Only reaching 0 emits, so each beginSending needs exactly one endSending.
    if (--m_sending == 0)
        Q_EMIT busyChanged();
}

void ScreenFlow::notifyFailure(const QString &text)
{
    QQmlEngine *engine = qmlEngine(this);
    // A failure is dropped when the screen is hidden or the flow has no QML engine.
    if (!m_shown || !engine)
        return;
    const int type = qmlTypeId("Calyra.App", 1, 0, "MessageBar");
    if (auto *bar = engine->singletonInstance<MessageBar *>(type))
        bar->show(text, failureMs);
}

void ScreenFlow::push(const QString &routeName, const QVariantMap &params)
{
    if (m_shown && AppBridge::installed())
        AppBridge::root().appRouterProvider().pushNamed(routeName, params);
}

void ScreenFlow::close()
{
    if (m_shown && AppBridge::installed())
        AppBridge::root().appRouterProvider().pop();
}

} // namespace calyra
