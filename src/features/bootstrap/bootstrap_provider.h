#pragma once

#include "core/models/bootstrap_config.h"
#include "core/reactive/data_source.h"

#include <QObject>

#include <memory>

namespace calyra {

class BootstrapRepository;
class HttpClientProvider;

// The bootstrap record of the current HTTP client. A rebuilt client brings a new repository
// (forgetting the last good record) and a new fetch at the next use of bootstrap(); until it
// completes the previous value or error stays readable.
class BootstrapProvider : public QObject
{
    Q_OBJECT
    /// The bootstrap record's loading, value and error, for the splash screen.
    Q_PROPERTY(calyra::DataSourceBase *bootstrap READ bootstrapSource CONSTANT)

public:
    explicit BootstrapProvider(HttpClientProvider &clients, QObject *parent = nullptr);
    ~BootstrapProvider() override;

    // bootstrapProvider: starts the first fetch when first asked for, and a new one when the
    // client was rebuilt since.
    [[nodiscard]] DataSource<BootstrapConfig> &bootstrap();
    [[nodiscard]] DataSourceBase *bootstrapSource() { return &bootstrap(); }
    // bootstrapRepositoryProvider: the repository of the current client.
    [[nodiscard]] std::shared_ptr<BootstrapRepository> repository();

    // Fetches again (the splash screen's retry, a completed sign-in).
    void invalidate();

private:
    void onClientInvalidated();

    HttpClientProvider &m_clients;
    std::shared_ptr<BootstrapRepository> m_repository;
    std::unique_ptr<DataSource<BootstrapConfig>> m_source;
    bool m_stale = false;
};

} // namespace calyra
