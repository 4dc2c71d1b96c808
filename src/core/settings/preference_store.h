#pragma once

#include "core/settings/pending_result.h"
#include "core/settings/secret_store.h"

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QSet>
#include <QSettings>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

namespace calyra {

// A failure to save the plain preference file.
class PreferenceStoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The opened key-value store: plain values in an INI file, the two tokens in the secret store.
// Everything is in memory once opened, so reads are synchronous. A write changes the memory copy
// at once; awaiting it waits until it is saved and throws if saving failed (the memory copy keeps
// the new value, and the next save tries it again). Plain writes made in one pass of the event
// loop are saved together once the pass is over, and whatever is unsaved when the store is
// destroyed is saved then. When the keyring is unusable at opening, the tokens live in memory for
// this run.
class PreferenceStore
{
public:
    // Reads the tokens from `secrets`, giving up on any keyring call after `keyringTimeout`.
    // A token left in the plain file by an earlier installation is read, and moved into the
    // keyring when the keyring works.
    static QCoro::Task<std::unique_ptr<PreferenceStore>>
    open(std::unique_ptr<SecretStore> secrets, std::unique_ptr<QSettings> settings,
         std::chrono::milliseconds keyringTimeout = std::chrono::seconds(3));

    // The user's preference file in the XDG config folder.
    [[nodiscard]] static std::unique_ptr<QSettings> userSettings();

    ~PreferenceStore();
    PreferenceStore(const PreferenceStore &) = delete;
    PreferenceStore &operator=(const PreferenceStore &) = delete;

    // None when absent or when the stored value has another type.
    [[nodiscard]] std::optional<QString> getString(const QString &key) const;
    [[nodiscard]] std::optional<qint64> getInt(const QString &key) const;

    QCoro::Task<> setString(QString key, QString value);
    QCoro::Task<> setInt(QString key, qint64 value);
    QCoro::Task<> remove(QString key);

    // False when the keyring was unusable at opening: tokens are then forgotten at exit.
    [[nodiscard]] bool secretsPersistent() const { return m_secretsPersistent; }
    // The text to show the user once about unremembered sign-in; none after the first call.
    [[nodiscard]] std::optional<QString> takeSecretsNotice();

    [[nodiscard]] static bool isSecretKey(const QString &key);

private:
    PreferenceStore(std::unique_ptr<SecretStore> secrets, std::unique_ptr<QSettings> settings,
                    std::chrono::milliseconds keyringTimeout);

    QCoro::Task<> loadSecrets();
    QCoro::Task<> writeSecret(QString key, std::optional<QString> value);
    using Saved = std::shared_ptr<PendingResult<std::monostate>>;
    // Settled once the change is in the file, or failed to get there.
    Saved savePlain(const QString &key, std::optional<QVariant> value);
    // Writes every unsaved change now and settles the writes waiting for it.
    void saveNow();

    std::unique_ptr<SecretStore> m_secretStore;
    std::unique_ptr<QSettings> m_settings;
    std::chrono::milliseconds m_keyringTimeout;
    QHash<QString, QVariant> m_values;
    QHash<QString, QString> m_secrets;
    // Tokens an earlier installation left in the plain file, until they are removed from it.
    QSet<QString> m_plainSecretCopies;
    bool m_secretsPersistent = true;
    bool m_noticePending = false;
    // Plain changes not in the file yet (none: removed), and the writes waiting for them.
    QHash<QString, std::optional<QVariant>> m_unsaved;
    std::vector<Saved> m_waitingForSave;
    QTimer m_saveTimer;
};

} // namespace calyra
