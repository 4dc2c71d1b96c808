#pragma once

#include <exception>
#include <optional>

namespace calyra {

// Loading, data or error; while a reload runs the previous data or error stays readable, so a
// screen keeps showing what it had until the new value arrives.
template<typename T>
class AsyncValue
{
public:
    enum class State { Loading, Data, Error };

    static AsyncValue loading() { return AsyncValue(); }
    static AsyncValue data(T value)
    {
        AsyncValue v;
        v.m_state = State::Data;
        v.m_value = std::move(value);
        return v;
    }
    static AsyncValue error(std::exception_ptr error)
    {
        AsyncValue v;
        v.m_state = State::Error;
        v.m_error = std::move(error);
        return v;
    }

    // The same value marked as loading again, keeping what it held.
    [[nodiscard]] AsyncValue reloading() const
    {
        AsyncValue v = *this;
        v.m_state = State::Loading;
        return v;
    }

    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] bool isLoading() const { return m_state == State::Loading; }
    // Loading while a previous value or error is still shown.
    [[nodiscard]] bool isRefreshing() const { return isLoading() && (m_value || m_error); }
    [[nodiscard]] bool hasValue() const { return m_value.has_value(); }
    [[nodiscard]] bool hasError() const { return m_error != nullptr; }
    [[nodiscard]] const std::optional<T> &value() const { return m_value; }
    [[nodiscard]] const std::exception_ptr &error() const { return m_error; }

private:
    State m_state = State::Loading;
    std::optional<T> m_value;
    std::exception_ptr m_error;
};

} // namespace calyra
