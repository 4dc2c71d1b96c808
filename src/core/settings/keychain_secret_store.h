#pragma once

#include "core/settings/secret_store.h"

#include <memory>

namespace calyra {

class SecretServiceReader;

// Secrets in the system keyring through qtkeychain (Secret Service on Linux, Credential Manager on
// Windows). Never falls back to a plain file. A call can hang while the keyring waits for the user
// to unlock it: callers bound every call with a time-out. On Linux a read is first looked up
// straight on the session bus (SecretServiceReader), unless the library has work of this store
// still under way.
class KeychainSecretStore : public SecretStore
{
public:
    explicit KeychainSecretStore(QString service = QStringLiteral("Calyra"));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString m_service;
    std::shared_ptr<SecretServiceReader> m_reader;
    // Writes and removals the library has not finished: reads wait their turn behind them there.
    std::shared_ptr<int> m_libraryJobs = std::make_shared<int>(0);
};

} // namespace calyra
