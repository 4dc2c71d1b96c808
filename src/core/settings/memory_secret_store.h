#pragma once

#include "core/settings/secret_store.h"

#include <QHash>

#include <memory>

namespace calyra {

// Secrets that live as long as their entries: for a run without a usable keyring, and for tests,
// which may share the entries between two stores to play a restart.
class MemorySecretStore : public SecretStore
{
public:
    using Entries = QHash<QString, QString>;

    explicit MemorySecretStore(std::shared_ptr<Entries> entries = std::make_shared<Entries>());

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    [[nodiscard]] std::shared_ptr<Entries> entries() const { return m_entries; }

private:
    std::shared_ptr<Entries> m_entries;
};

} // namespace calyra
