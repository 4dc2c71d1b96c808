/*
 * Builds a TrackContextMenu for one row of a track list model and keeps at most one of them as
 * current. Each menu's message requests go to the MessageBar singleton and its navigation requests
 * to the router. Its finished signal schedules its deletion and, only if it is still current,
 * clears current and the stored play action. play() runs that stored QML callback after dismissing
 * the menu.
 */
#include "shared/track_menus.h"

#include "app/app_bridge.h"
#include "app/composition_root.h"
#include "core/models/track_list_model.h"
#include "core/navigation/router.h"
#include "features/library/track_context_menu.h"
#include "shared/message_bar.h"

#include <QQmlEngine>
#include <QQuickItem>

namespace calyra {

TrackMenus::TrackMenus(QQmlEngine *engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
{
}

TrackMenus *TrackMenus::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    return new TrackMenus(qmlEngine);
}

MessageBar *TrackMenus::messageBar() const
{
    const int type = qmlTypeId("Calyra.App", 1, 0, "MessageBar");
    return m_engine->singletonInstance<MessageBar *>(type);
}

void TrackMenus::open(QObject *trackList, int row, QQuickItem *screen, QPointF position, QJSValue playAction)
{
    const auto *model = qobject_cast<TrackListModel *>(trackList);
    // A non-model list, an out-of-range row or no installed bridge opens nothing; row 5 of a
    // five-row model returns here.
    if (!model || row < 0 || row >= model->count() || !AppBridge::installed())
        return;
    // The earlier menu is superseded before the new one takes its place, so only one flow stays
    // current.
    if (m_current)
        m_current->supersede();

    auto *menu = new TrackContextMenu(AppBridge::root().dataProviders(), model->tracks().at(row), screen, this);
    connect(menu, &TrackContextMenu::messageRequested, this, [this](const QString &text, int durationMs) {
        if (MessageBar *bar = messageBar())
            bar->show(text, durationMs);
    });
    connect(menu, &TrackContextMenu::navigationRequested, this, [](const QString &routeName, const QString &id) {
        if (AppBridge::installed())
            AppBridge::root().appRouterProvider().pushNamed(routeName, {{QStringLiteral("id"), id}});
    });
    connect(menu, &TrackContextMenu::finished, this, [this, menu] {
        menu->deleteLater();
        // A superseded menu that finishes later must not clear the newer menu's state, hence the
        // comparison.
        if (menu == m_current) {
            m_current = nullptr;
            m_playAction = QJSValue();
            Q_EMIT currentChanged();
        }
    });
    m_current = menu;
    m_position = position;
    m_playAction = std::move(playAction);
    Q_EMIT currentChanged();
}

void TrackMenus::play()
{
    // Acts only while the current menu is in its Menu phase; in any other phase, or with no menu,
    // it does nothing.
    if (!m_current || m_current->phase() != TrackContextMenu::Phase::Menu)
        return;
    // Copied before dismiss(), in case dismissing emits finished at once and that handler clears
    // m_playAction.
    QJSValue action = m_playAction;
    m_current->dismiss();
    if (action.isCallable())
        action.call();
}

} // namespace calyra
