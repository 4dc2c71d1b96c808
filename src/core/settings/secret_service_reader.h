#pragma once

#include <qcoro/qcorotask.h>

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QString>

#include <optional>

namespace calyra {

// Reads, straight over the session bus, a text the keyring library (qtkeychain) stored in the
// Secret Service. At start-up that answers in a few ms, where the library first loads libsecret
// and its own stack (about 20 ms and 2 MiB) for the same answer.
// It only ever finds: anything it cannot answer (no service, a locked item, nothing stored, an
// error) is none, and the caller asks the library, which also knows how to unlock and prompt.
class SecretServiceReader
{
public:
    explicit SecretServiceReader(QDBusConnection bus);

    // False where the library keeps secrets elsewhere: not on Linux, no session bus, or a KDE
    // session, where it prefers KWallet.
    [[nodiscard]] static bool suitsThisSession();

    QCoro::Task<std::optional<QString>> find(QString service, QString key);

private:
    QCoro::Task<std::optional<QDBusObjectPath>> session();

    QDBusConnection m_bus;
    std::optional<QDBusObjectPath> m_session;
};

} // namespace calyra
