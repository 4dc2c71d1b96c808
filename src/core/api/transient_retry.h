#pragma once

#include "core/api/http_failure.h"
#include "core/utils/clock.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <type_traits>

namespace calyra {

namespace transient_retry {

inline constexpr int kMaxAttempts = 3;
inline constexpr std::chrono::milliseconds kPauseStep{250};

// Gateway failures that usually clear up within a second.
[[nodiscard]] inline bool isTransientStatus(int status)
{
    return status == 502 || status == 503 || status == 504;
}

} // namespace transient_retry

// Runs `operation` up to three times. A new attempt follows only an HttpFailure whose response
// has the status 502, 503 or 504, after a pause of 250 ms times the attempt number; every other
// failure (other statuses, no response, decoding errors) and the last attempt's failure are
// passed on unchanged. This comes on top of the HTTP client's own repeats of idempotent requests.
template<typename T>
QCoro::Task<T> transientRetry(std::function<QCoro::Task<T>()> operation)
{
    for (int attempt = 1;; ++attempt) {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await operation();
                co_return;
            } else {
                co_return co_await operation();
            }
        } catch (const HttpFailure &error) {
            const auto status = error.statusCode();
            if (attempt >= transient_retry::kMaxAttempts || !status || !transient_retry::isTransientStatus(*status))
                throw;
        }
        // Not inside the handler: a coroutine cannot suspend there.
        co_await Clock::sleep(transient_retry::kPauseStep * attempt);
    }
}

} // namespace calyra
