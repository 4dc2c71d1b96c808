#pragma once

#include "core/reactive/data_source.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

namespace calyra {

// Shares one data source per key among its holders. A source lives while at least one holder
// keeps its shared_ptr; after the last one lets go it is dropped, and the next holder starts a
// fresh one (which loads again).
class DataSourceRegistry
{
public:
    template<typename T>
    std::shared_ptr<DataSource<T>> obtain(const QString &key, typename DataSource<T>::Fetch fetch)
    {
        return obtainWith<DataSource<T>>(key, [&fetch] { return new DataSource<T>(std::move(fetch)); });
    }

    // The same for a source type of its own (a controller built on DataSource<T>), made by `make`.
    template<typename Source>
    std::shared_ptr<Source> obtainWith(const QString &key, const std::function<Source *()> &make)
    {
        if (auto existing = findAs<Source>(key))
            return existing;
        // Not deleted on the spot: the last holder may be letting go from inside a signal.
        std::shared_ptr<Source> source(make(), [](Source *s) { s->deleteLater(); });
        m_sources.insert(key, source);
        return source;
    }

    template<typename Source>
    std::shared_ptr<Source> findAs(const QString &key)
    {
        auto it = m_sources.find(key);
        if (it == m_sources.end())
            return nullptr;
        auto source = it->lock();
        if (!source) {
            m_sources.erase(it);
            return nullptr;
        }
        return std::static_pointer_cast<Source>(source);
    }

    // The live source for `key`, or null.
    template<typename T>
    std::shared_ptr<DataSource<T>> find(const QString &key)
    {
        return findAs<DataSource<T>>(key);
    }

    // Reloads the live source for `key`, if any; a source that is not alive loads when next held.
    void invalidate(const QString &key)
    {
        auto it = m_sources.find(key);
        if (it == m_sources.end())
            return;
        if (auto source = it->lock())
            source->invalidate();
        else
            m_sources.erase(it);
    }

    [[nodiscard]] bool isAlive(const QString &key) const
    {
        auto it = m_sources.constFind(key);
        return it != m_sources.constEnd() && !it->expired();
    }

private:
    QHash<QString, std::weak_ptr<DataSourceBase>> m_sources;
};

} // namespace calyra
