#pragma once

#include <qcoro/qcorotask.h>

#include <QString>

#include <optional>
#include <stdexcept>

namespace calyra {

// A failure of the secret store. Its message never contains a secret.
class SecretStoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Named secrets kept under the operating system's per-user protection. Operations take effect in
// the order they are started.
class SecretStore
{
public:
    virtual ~SecretStore() = default;

    // None when nothing is stored under `key`. Throws SecretStoreError when the store fails.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    // Removing a key that holds nothing succeeds.
    virtual QCoro::Task<> remove(QString key) = 0;
};

} // namespace calyra
