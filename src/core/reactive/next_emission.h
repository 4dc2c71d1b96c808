#pragma once

#include "core/settings/pending_result.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>
#include <type_traits>

namespace calyra {

// Awaiting a signal's next emission. QCoro's own qCoro(sender, signal) (0.8) resumes its waiter
// from a queued call per emission and, when the signal fires twice before the first call has run,
// the second call writes into the waiter it has already resumed and freed. Here the connection is
// single-shot, so a second emission reaches nothing, and the waiter is resumed from the event loop
// as before. When the signal comes from another thread, the connection is queued to the sender's.
// A sender destroyed first leaves the waiter waiting, as with qCoro: hold the sender alive.

// Completes at the next emission of `signal` by `sender`, whatever its arguments.
template<typename Sender, typename Base, typename... Args>
QCoro::Task<> nextEmission(Sender *sender, void (Base::*signal)(Args...))
{
    auto emitted = std::make_shared<PendingResult<bool>>();
    QObject::connect(
        sender, signal, sender, [emitted](const std::decay_t<Args> &...) { emitted->setValue(true); },
        Qt::SingleShotConnection);
    co_await *emitted;
}

// As above, or after `limit` without it: true when the signal came.
template<typename Sender, typename Base, typename... Args>
QCoro::Task<bool> nextEmission(Sender *sender, void (Base::*signal)(Args...), std::chrono::milliseconds limit)
{
    auto emitted = std::make_shared<PendingResult<bool>>();
    QObject::connect(
        sender, signal, sender, [emitted](const std::decay_t<Args> &...) { emitted->setValue(true); },
        Qt::SingleShotConnection);
    QTimer::singleShot(limit, sender, [emitted] { emitted->setValue(false); });
    co_return co_await *emitted;
}

// The value `signal`, a signal with one argument, carries at its next emission by `sender`.
template<typename Sender, typename Base, typename Arg>
QCoro::Task<std::decay_t<Arg>> nextValue(Sender *sender, void (Base::*signal)(Arg))
{
    auto emitted = std::make_shared<PendingResult<std::decay_t<Arg>>>();
    QObject::connect(
        sender, signal, sender, [emitted](const std::decay_t<Arg> &value) { emitted->setValue(value); },
        Qt::SingleShotConnection);
    co_return co_await *emitted;
}

} // namespace calyra
