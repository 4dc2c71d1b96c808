#pragma once

#include "shared/data_holder.h"

#include <QList>
#include <QObject>
#include <QQmlListProperty>
#include <QtQml/qqmlregistration.h>

namespace calyra {

// Pull-to-refresh over several data holders at once: refresh() refreshes each of them, and
// `refreshing` stays true until every one has its new value, or until one of them fails.
class JointRefresh : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    /// The data holders refreshed together (TrackListSource, AlbumListSource, ...).
    Q_PROPERTY(QQmlListProperty<calyra::DataHolder> sources READ sources)
    /// True from refresh() until all new values have arrived or one refresh has failed.
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)

public:
    using QObject::QObject;

    [[nodiscard]] QQmlListProperty<DataHolder> sources() { return {this, &m_sources}; }
    [[nodiscard]] bool refreshing() const { return m_refreshing; }

    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void refreshingChanged();

private:
    void onRefreshed(DataHolder *holder, bool succeeded);
    void finish();

    QList<DataHolder *> m_sources;
    QList<DataHolder *> m_waiting;
    QList<QMetaObject::Connection> m_connections;
    bool m_refreshing = false;
};

} // namespace calyra
