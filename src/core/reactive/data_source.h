/*
 * Holds one asynchronously fetched value and keeps it current. load() bumps a generation counter,
 * marks the value as reloading and starts run(), which stores the fetch result only if no newer
 * load or setValue came meanwhile. Each completion writes its generation into a shared
 * LoadProgress and signals it, which is how refresh() waits for its own load. The progress object
 * can outlive the source, so destroying the source wakes those waiters with disposed set.
 */
#pragma once

#include "core/reactive/async_value.h"
#include "core/reactive/data_source_base.h"
#include "core/reactive/next_emission.h"

#include <qcoro/qcorotask.h>

#include <QPointer>

#include <functional>
#include <memory>

namespace calyra {

// An asynchronous value loaded by `fetch`. It loads when created and again on invalidate() or
// refresh(); a load that a newer one superseded is dropped when it completes.
template<typename T>
class DataSource : public DataSourceBase
{
public:
    using Fetch = std::function<QCoro::Task<T>()>;

    explicit DataSource(Fetch fetch, QObject *parent = nullptr)
        : DataSourceBase(parent)
        , m_fetch(std::move(fetch))
    {
        load();
    }

    ~DataSource() override
    {
        // Waiters in refresh() hold their own reference to the progress, so they wake here and
        // throw instead of reading the destroyed source.
        m_progress->disposed = true;
        Q_EMIT m_progress->changed();
    }

    [[nodiscard]] const AsyncValue<T> &value() const { return m_value; }
    [[nodiscard]] bool loading() const override { return m_value.isLoading(); }
    [[nodiscard]] bool hasValue() const override { return m_value.hasValue(); }
    [[nodiscard]] bool hasError() const override { return m_value.state() == AsyncValue<T>::State::Error; }
    [[nodiscard]] std::exception_ptr errorPointer() const override
    {
        return hasError() ? m_value.error() : std::exception_ptr();
    }

    void invalidate() override { load(); }

    // Loads again and completes with the new value, or throws the load's failure.
    QCoro::Task<T> refresh()
    {
        const auto progress = m_progress;
        const quint64 generation = load();
        // Waits until this load or a later one has completed: with generation 3, a completion of 2
        // keeps waiting, while 3 or 4 ends the wait.
        while (!progress->disposed && progress->completed < generation)
            co_await nextEmission(progress.get(), &LoadProgress::changed);
        if (progress->disposed)
            throw std::runtime_error("data source disposed");
        if (m_value.state() == AsyncValue<T>::State::Error)
            std::rethrow_exception(m_value.error());
        co_return *m_value.value();
    }

    // Replaces the value without loading (controllers publish optimistic values this way).
    void setValue(AsyncValue<T> value)
    {
        // Bumping the generation makes any fetch still running drop its result when it arrives.
        ++m_generation;
        m_value = std::move(value);
        complete(m_generation);
    }

private:
    quint64 load()
    {
        const quint64 generation = ++m_generation;
        m_value = m_value.reloading();
        Q_EMIT stateChanged();
        run(generation);
        return generation;
    }

    QCoro::Task<> run(quint64 generation)
    {
        // The source may be destroyed while the fetch is suspended, so this guard is checked
        // before any member is touched.
        QPointer<DataSource> self(this);
        std::optional<T> result;
        std::exception_ptr error;
        try {
            result = co_await m_fetch();
        } catch (...) {
            error = std::current_exception();
        }
        if (!self || generation != m_generation)
            co_return;
        m_value = result ? AsyncValue<T>::data(std::move(*result)) : AsyncValue<T>::error(error);
        complete(generation);
    }

    void complete(quint64 generation)
    {
        m_progress->completed = generation;
        Q_EMIT stateChanged();
        Q_EMIT m_progress->changed();
    }

    Fetch m_fetch;
    AsyncValue<T> m_value;
    quint64 m_generation = 0;
    std::shared_ptr<LoadProgress> m_progress = std::make_shared<LoadProgress>();
};

} // namespace calyra
