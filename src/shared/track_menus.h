#pragma once

#include <QJSValue>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;
class QQuickItem;

namespace calyra {

class MessageBar;
class TrackContextMenu;

// Opens track context menus for QML and carries out what they ask of the window: messages go to
// the message bar, navigations to the router. One menu is shown at a time (`current`): opening
// one ends the flow of the one before, but for a change already sent to the server, which
// finishes on its own.
class TrackMenus : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// The menu on screen, or whose sheet or dialog is; null when none.
    Q_PROPERTY(calyra::TrackContextMenu *current READ current NOTIFY currentChanged)
    /// Where the current menu opens, in window coordinates.
    Q_PROPERTY(QPointF position READ position NOTIFY currentChanged)

public:
    static TrackMenus *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    [[nodiscard]] TrackContextMenu *current() const { return m_current; }
    [[nodiscard]] QPointF position() const { return m_position; }

    // The menu for row `row` of a track list model, opened from `screen` at `position`;
    // `playAction` is what tapping the row does.
    Q_INVOKABLE void open(QObject *trackList, int row, QQuickItem *screen, QPointF position, QJSValue playAction);
    // "Lire maintenant": runs the current menu's play action and closes it.
    Q_INVOKABLE void play();

Q_SIGNALS:
    void currentChanged();

private:
    explicit TrackMenus(QQmlEngine *engine, QObject *parent = nullptr);
    [[nodiscard]] MessageBar *messageBar() const;

    QQmlEngine *m_engine;
    QPointer<TrackContextMenu> m_current;
    QPointF m_position;
    QJSValue m_playAction;
};

} // namespace calyra
