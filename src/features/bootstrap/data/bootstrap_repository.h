#pragma once

#include "core/models/bootstrap_config.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace calyra {

class HttpClient;

// Fetches the server's bootstrap document on one HTTP client and keeps the last good record,
// which stands in for the server while it answers 502, 503 or 504.
class BootstrapRepository
{
public:
    explicit BootstrapRepository(std::shared_ptr<HttpClient> client);

    // Repeats transient failures; when they persist, gives the last good record or the fallback
    // one. Every other failure is thrown as it came.
    QCoro::Task<BootstrapConfig> fetch();

    [[nodiscard]] const std::optional<BootstrapConfig> &lastRecord() const { return m_last; }

private:
    std::shared_ptr<HttpClient> m_client;
    std::optional<BootstrapConfig> m_last;
};

} // namespace calyra
