#pragma once

#include "core/reactive/data_source.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <memory>

namespace calyra {

class DataProviders;

// A view's hold on one data source: declared in the view, it lives as long as the view and keeps
// the source alive that long. It tells what to show: the first load (nothing else to show), the
// value, or the failure in the user's words. While a reload runs, what was shown stays.
class DataHolder : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_NAMED_ELEMENT(DataHolder)
    QML_UNCREATABLE("Declare a holder of one kind: TrackListSource, AlbumDetailSource, ...")
    /// True while a load runs with neither a value nor a failure to show meanwhile.
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    /// True when the value is what to show.
    Q_PROPERTY(bool ready READ ready NOTIFY stateChanged)
    /// True when a failure is what to show.
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    /// The failure in the user's words, as the error view shows it.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
    /// The API error kind of the failure ("server", "network", ...); empty without one.
    Q_PROPERTY(QString errorKind READ errorKind NOTIFY stateChanged)
    /// True from refresh() until its new value or failure has arrived.
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)

public:
    explicit DataHolder(QObject *parent = nullptr);
    ~DataHolder() override;

    [[nodiscard]] bool loading() const;
    [[nodiscard]] bool ready() const;
    [[nodiscard]] bool failed() const;
    [[nodiscard]] QString errorMessage() const;
    [[nodiscard]] QString errorKind() const;
    [[nodiscard]] bool refreshing() const { return m_refreshing; }

    // The source loads again (a retry); what is shown stays until the result arrives.
    Q_INVOKABLE void invalidate();
    // The same, with `refreshing` true until the result has arrived (pull-to-refresh).
    Q_INVOKABLE void refresh();

    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void stateChanged();
    void refreshingChanged();
    // A refresh() ended: its new value arrived, or it failed.
    void refreshed(bool succeeded);

protected:
    struct Snapshot
    {
        bool loading = true;
        bool hasValue = false;
        std::exception_ptr error;
    };

    // Obtains the source from the providers; called once the services exist and again after
    // reattach(). Subclasses call watch() with what they obtained.
    virtual void attach(DataProviders &providers) = 0;
    virtual void detach() = 0;
    [[nodiscard]] virtual Snapshot snapshot() const = 0;
    [[nodiscard]] virtual DataSourceBase *current() const = 0;
    // Completes when the new value (true) or failure (false) has arrived; never throws.
    virtual QCoro::Task<bool> refreshSource() = 0;
    // A new value arrived (not a reload start): models take it here.
    virtual void valueArrived() { }

    void watch(DataSourceBase *source);
    // Lets go of the source and obtains it again (the key changed).
    void reattach();

private:
    void tryAttach();
    void onSourceChanged();
    QCoro::Task<> runRefresh();

    bool m_complete = false;
    bool m_attached = false;
    bool m_refreshing = false;
    QMetaObject::Connection m_sourceConnection;
};

// The typed part every holder shares: the held source and what it shows.
template<typename T>
class HeldSource
{
public:
    std::shared_ptr<DataSource<T>> source;

    [[nodiscard]] bool has() const { return source != nullptr; }
    [[nodiscard]] const std::optional<T> &value() const { return source->value().value(); }

    template<typename Snapshot>
    [[nodiscard]] Snapshot snapshot() const
    {
        if (!source)
            return {};
        const AsyncValue<T> &v = source->value();
        return {v.isLoading(), v.hasValue(), v.error()};
    }

    // Failures show through the source itself; the result only tells whether one came.
    QCoro::Task<bool> refresh() const
    {
        const std::shared_ptr<DataSource<T>> held = source;
        if (!held)
            co_return false;
        try {
            co_await held->refresh();
        } catch (...) {
            co_return false;
        }
        co_return true;
    }
};

// A holder of one DataSource<T>: subclasses obtain m_held.source in attach() and take values in
// valueArrived().
// Subclasses name calyra::DataHolder as their base to moc (under Q_MOC_RUN), in full: this template
// adds no meta-object, and with a base it can resolve, QML's type information knows their properties.
template<typename T>
class HeldDataHolder : public DataHolder
{
public:
    using DataHolder::DataHolder;

protected:
    void detach() override { m_held.source.reset(); }
    [[nodiscard]] Snapshot snapshot() const override { return m_held.template snapshot<Snapshot>(); }
    [[nodiscard]] DataSourceBase *current() const override { return m_held.source.get(); }
    QCoro::Task<bool> refreshSource() override { return m_held.refresh(); }

    HeldSource<T> m_held;
};

} // namespace calyra
