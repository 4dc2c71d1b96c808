#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <exception>
#include <optional>
#include <utility>

namespace calyra {

// A value or an error that arrives later (from a signal, a timer or another task), awaited by at
// most one coroutine; the first outcome wins. The waiter is resumed from the event loop, never from
// inside the code that settles it, so the sender of a signal or a timer may be deleted by whatever
// the waiter does next.
template<typename T>
class PendingResult
{
public:
    bool setValue(T value)
    {
        if (m_settled)
            return false;
        m_value.emplace(std::move(value));
        settle();
        return true;
    }

    bool setError(std::exception_ptr error)
    {
        if (m_settled)
            return false;
        m_error = std::move(error);
        settle();
        return true;
    }

    [[nodiscard]] bool isSettled() const { return m_settled; }

    auto operator co_await() noexcept
    {
        struct Awaiter
        {
            PendingResult &result;
            [[nodiscard]] bool await_ready() const noexcept { return result.m_settled; }
            void await_suspend(std::coroutine_handle<> waiter) noexcept { result.m_waiter = waiter; }
            T await_resume()
            {
                if (result.m_error)
                    std::rethrow_exception(result.m_error);
                return std::move(*result.m_value);
            }
        };
        return Awaiter{*this};
    }

private:
    void settle()
    {
        m_settled = true;
        if (!m_waiter)
            return;
        auto waiter = std::exchange(m_waiter, {});
        if (auto *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
        else
            waiter.resume();
    }

    std::optional<T> m_value;
    std::exception_ptr m_error;
    bool m_settled = false;
    std::coroutine_handle<> m_waiter;
};

} // namespace calyra
