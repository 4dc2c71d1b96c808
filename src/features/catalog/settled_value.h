#pragma once

#include "core/reactive/data_source.h"
#include "core/reactive/next_emission.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace calyra {

// The value of `source` once no load runs: what a load under way (or a refresh) delivers, or
// what is held already. Nothing when the source ends in a failure. Holding `source` keeps it
// alive while waiting.
template<typename T>
QCoro::Task<std::optional<T>> settledValue(std::shared_ptr<DataSource<T>> source)
{
    while (source->loading())
        co_await nextEmission(source.get(), &DataSourceBase::stateChanged);
    if (source->hasError() || !source->value().value())
        co_return std::nullopt;
    co_return *source->value().value();
}

} // namespace calyra
