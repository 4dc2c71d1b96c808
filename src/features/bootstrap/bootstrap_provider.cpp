#include "features/bootstrap/bootstrap_provider.h"

#include "core/api/http_client_provider.h"
#include "features/bootstrap/data/bootstrap_repository.h"

namespace calyra {

namespace {

// The fetch holds its repository, so a repository dropped for a new client lets it finish.
QCoro::Task<BootstrapConfig> fetchFrom(std::shared_ptr<BootstrapRepository> repository)
{
    co_return co_await repository->fetch();
}

} // namespace

BootstrapProvider::BootstrapProvider(HttpClientProvider &clients, QObject *parent)
    : QObject(parent)
    , m_clients(clients)
{
    connect(&m_clients, &HttpClientProvider::invalidated, this, &BootstrapProvider::onClientInvalidated);
}

BootstrapProvider::~BootstrapProvider() = default;

DataSource<BootstrapConfig> &BootstrapProvider::bootstrap()
{
    if (!m_source) {
        m_source = std::make_unique<DataSource<BootstrapConfig>>([this] { return fetchFrom(repository()); });
        m_stale = false;
    } else if (m_stale) {
        m_stale = false;
        m_source->invalidate();
    }
    return *m_source;
}

std::shared_ptr<BootstrapRepository> BootstrapProvider::repository()
{
    if (!m_repository)
        m_repository = std::make_shared<BootstrapRepository>(m_clients.client());
    return m_repository;
}

void BootstrapProvider::invalidate()
{
    m_stale = false;
    if (m_source)
        m_source->invalidate();
}

// Fetched again only when next asked for: a client rebuilt for a new server address must not
// be used before the listener has signed in there.
void BootstrapProvider::onClientInvalidated()
{
    m_repository.reset();
    m_stale = true;
}

} // namespace calyra
