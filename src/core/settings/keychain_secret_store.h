#pragma once

#include "core/settings/secret_store.h"

namespace calyra {

// Secrets in the system keyring through qtkeychain (Secret Service on Linux, Credential Manager on
// Windows). Never falls back to a plain file. A call can hang while the keyring waits for the user
// to unlock it: callers bound every call with a time-out.
class KeychainSecretStore : public SecretStore
{
public:
    explicit KeychainSecretStore(QString service = QStringLiteral("Calyra"));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString m_service;
};

} // namespace calyra
