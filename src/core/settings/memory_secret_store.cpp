/*
 * Keeps secrets in a shared QHash. Stores built on the same Entries see each other's writes.
 * Reading an absent key gives none, and removing one does nothing.
 */
#include "core/settings/memory_secret_store.h"

namespace calyra {

MemorySecretStore::MemorySecretStore(std::shared_ptr<Entries> entries)
    : m_entries(std::move(entries))
{
}

QCoro::Task<std::optional<QString>> MemorySecretStore::read(QString key)
{
    const auto it = m_entries->constFind(key);
    if (it == m_entries->constEnd())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<> MemorySecretStore::write(QString key, QString value)
{
    m_entries->insert(key, value);
    co_return;
}

QCoro::Task<> MemorySecretStore::remove(QString key)
{
    m_entries->remove(key);
    co_return;
}

} // namespace calyra
