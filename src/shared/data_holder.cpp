/*
 * Holds one data source for a QML view and turns its state into `loading`, `ready` and `failed`.
 * It attaches only once the QML component is complete and the services exist, and reattaches
 * whenever the services change. Source changes are forwarded as `stateChanged`, with new values
 * handed to subclasses through `valueArrived`. `refresh` runs a coroutine that keeps `refreshing`
 * true until the source's result arrives.
 */
#include "shared/data_holder.h"

#include "app/app_bridge.h"
#include "app/composition_root.h"
#include "features/catalog/error_message.h"

#include <QPointer>

namespace calyra {

DataHolder::DataHolder(QObject *parent)
    : QObject(parent)
{
    connect(&AppBridge::instance(), &AppBridge::rootChanged, this, &DataHolder::reattach);
}

DataHolder::~DataHolder() = default;

bool DataHolder::loading() const
{
    const Snapshot s = snapshot();
    // A reload that still holds a value counts as ready, not loading, so the old value stays on
    // screen.
    return !s.hasValue && !s.error;
}

bool DataHolder::ready() const
{
    const Snapshot s = snapshot();
    return s.hasValue && !s.error;
}

bool DataHolder::failed() const
{
    return snapshot().error != nullptr;
}

QString DataHolder::errorMessage() const
{
    return calyra::errorMessage(snapshot().error);
}

QString DataHolder::errorKind() const
{
    return errorKindName(snapshot().error);
}

void DataHolder::componentComplete()
{
    m_complete = true;
    tryAttach();
}

void DataHolder::tryAttach()
{
    // Attaching needs both the finished component and installed services, whichever comes last.
    // The flag prevents attaching twice.
    if (!m_complete || m_attached || !AppBridge::installed())
        return;
    m_attached = true;
    attach(AppBridge::root().dataProviders());
    Q_EMIT stateChanged();
}

void DataHolder::reattach()
{
    // The source connection is cut before `detach` lets go of the source, so no late change
    // reaches a half-detached holder.
    if (m_attached) {
        disconnect(m_sourceConnection);
        detach();
        m_attached = false;
    }
    tryAttach();
    Q_EMIT stateChanged();
}

void DataHolder::watch(DataSourceBase *source)
{
    disconnect(m_sourceConnection);
    m_sourceConnection = connect(source, &DataSourceBase::stateChanged, this, &DataHolder::onSourceChanged);
    const Snapshot s = snapshot();
    // A source that already holds a value is handed to the subclass at once rather than waiting
    // for its next change.
    if (s.hasValue)
        valueArrived();
}

void DataHolder::onSourceChanged()
{
    const Snapshot s = snapshot();
    // Values are passed on only when no load is running, so a reload that has just started leaves
    // the models as they are.
    if (!s.loading && s.hasValue)
        valueArrived();
    Q_EMIT stateChanged();
}

void DataHolder::invalidate()
{
    if (DataSourceBase *source = current())
        source->invalidate();
}

void DataHolder::refresh()
{
    // A refresh is ignored while another one runs or when no source is held.
    if (!current() || m_refreshing)
        return;
    m_refreshing = true;
    Q_EMIT refreshingChanged();
    runRefresh();
}

QCoro::Task<> DataHolder::runRefresh()
{
    // The holder may be destroyed while the refresh is awaited; the guard stops it touching its
    // members afterwards.
    QPointer<DataHolder> self(this);
    const bool succeeded = co_await refreshSource();
    if (!self)
        co_return;
    m_refreshing = false;
    Q_EMIT refreshingChanged();
    Q_EMIT refreshed(succeeded);
}

} // namespace calyra
