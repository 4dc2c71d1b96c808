/*
 * Fetches the bootstrap document through the shared transient-retry helper, parses it and
 * remembers each record that parsed. When a failure with a transient status outlasts the retries,
 * the remembered record, or a default-built one when none exists, is returned instead of the
 * failure.
 */
#include "features/bootstrap/data/bootstrap_repository.h"

#include "core/api/http_client.h"
#include "core/api/http_failure.h"
#include "core/api/transient_retry.h"

namespace calyra {

namespace {

const QString bootstrapPath = QStringLiteral("/api/calyra/apps/v2/bootstrap");

bool isTransientStatus(const HttpFailure &failure)
{
    const auto status = failure.statusCode();
    return status && transient_retry::isTransientStatus(*status);
}

} // namespace

BootstrapRepository::BootstrapRepository(std::shared_ptr<HttpClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<BootstrapConfig> BootstrapRepository::fetch()
{
    // Copied so the request lambda holds its own reference to the client while retries run.
    std::shared_ptr<HttpClient> client = m_client;
    try {
        // Named: g++ 12 destroys a lambda written inside a co_await expression twice.
        const auto request = [client] { return client->get(bootstrapPath); };
        const HttpResponse response = co_await transientRetry<HttpResponse>(request);
        BootstrapConfig config = BootstrapConfig::fromJson(response.data);
        m_last = config;
        co_return config;
    } catch (const HttpFailure &failure) {
        // A failure with no status code, or with a non-transient one, is rethrown unchanged; only
        // transient statuses reach the stored record.
        if (!isTransientStatus(failure))
            throw;
    }
    co_return m_last.value_or(BootstrapConfig());
}

} // namespace calyra
