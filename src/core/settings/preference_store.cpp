/*
 * Loads plain preferences from QSettings in the constructor, then open loads the tokens through
 * loadSecrets before handing the store out. Every write updates the memory copy first. Plain
 * writes are queued in m_unsaved and flushed by a zero-interval single-shot timer into saveNow,
 * which settles each waiting write's PendingResult with the outcome of that save. Token writes go
 * to the secret store, bounded by withinLimit while it is persistent. A keyring that fails while
 * opening is swapped for a MemorySecretStore seeded with every token known at that point.
 */
#include "core/settings/preference_store.h"

#include "core/settings/memory_secret_store.h"
#include "core/settings/pending_result.h"
#include "core/settings/settings_keys.h"
#include "core/utils/clock.h"

#include <QCoreApplication>
#include <type_traits>
#include <variant>

namespace calyra {

namespace {

// Gives tr() with the PreferenceStore translation context, since PreferenceStore is not a QObject.
struct Text
{
    Q_DECLARE_TR_FUNCTIONS(PreferenceStore)
};

// void maps to std::monostate so a PendingResult can hold the outcome of a task that returns
// nothing.
template<typename T>
using Outcome = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

// Runs the task to its end and settles the result with its value or exception. Once the time-out
// has settled it, this later outcome is refused by PendingResult.
template<typename T>
QCoro::Task<> forwardOutcome(QCoro::Task<T> task, std::shared_ptr<PendingResult<Outcome<T>>> result)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            result->setValue({});
        } else {
            result->setValue(co_await std::move(task));
        }
    } catch (...) {
        result->setError(std::current_exception());
    }
}

// A keyring waiting for an unlock prompt may never answer: stop waiting after `limit`. The call
// itself runs on; whatever it answers late is dropped.
template<typename T>
QCoro::Task<T> withinLimit(QCoro::Task<T> task, std::chrono::milliseconds limit)
{
    // Shared by the forwarding task and the timer: whichever settles it first decides what this
    // call returns or throws.
    auto result = std::make_shared<PendingResult<Outcome<T>>>();
    auto forwarding = forwardOutcome(std::move(task), result);
    QObject timerOwner;
    Clock::startTimer(&timerOwner, limit, [result] {
        result->setError(std::make_exception_ptr(SecretStoreError("the keyring did not answer in time")));
    });
    if constexpr (std::is_void_v<T>)
        co_await *result;
    else
        co_return co_await *result;
}

// Only strings and integer variants count. 42 gives "42", while a bool, list or invalid variant
// gives none.
std::optional<QString> plainString(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toString();
    default:
        return std::nullopt;
    }
}

} // namespace

PreferenceStore::PreferenceStore(std::unique_ptr<SecretStore> secrets, std::unique_ptr<QSettings> settings,
                                 std::chrono::milliseconds keyringTimeout)
    : m_secretStore(std::move(secrets))
    , m_settings(std::move(settings))
    , m_keyringTimeout(keyringTimeout)
{
    // Saving waits for the end of the current pass of the event loop: a burst of writes from
    // one user action or one answer costs one save, off the frames in between.
    m_saveTimer.setSingleShot(true);
    // With interval 0, the save runs once control returns to the event loop.
    m_saveTimer.setInterval(0);
    QObject::connect(&m_saveTimer, &QTimer::timeout, [this] { saveNow(); });
    const QStringList storedKeys = m_settings->allKeys();
    for (const QString &key : storedKeys) {
        // Token keys are left out here and read by loadSecrets.
        if (!isSecretKey(key))
            m_values.insert(key, m_settings->value(key));
    }
}

PreferenceStore::~PreferenceStore()
{
    // Flushes plain changes still queued and settles their waiters.
    saveNow();
}

QCoro::Task<std::unique_ptr<PreferenceStore>> PreferenceStore::open(std::unique_ptr<SecretStore> secrets,
                                                                    std::unique_ptr<QSettings> settings,
                                                                    std::chrono::milliseconds keyringTimeout)
{
    std::unique_ptr<PreferenceStore> store(
        new PreferenceStore(std::move(secrets), std::move(settings), keyringTimeout));
    // The store is handed out only after its tokens are loaded.
    co_await store->loadSecrets();
    co_return store;
}

std::unique_ptr<QSettings> PreferenceStore::userSettings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Calyra"),
                                       QStringLiteral("calyra"));
}

QCoro::Task<> PreferenceStore::loadSecrets()
{
    // Tokens an earlier installation stored in the plain file, kept here and marked as plain
    // copies.
    QHash<QString, QString> legacy;
    for (const auto key : keys::secretKeys) {
        if (const auto value = plainString(m_settings->value(key))) {
            legacy.insert(key, *value);
            m_plainSecretCopies.insert(key);
        }
    }

    bool usable = true;
    for (const auto key : keys::secretKeys) {
        try {
            // Each read is bounded by the time-out. The first failure or time-out marks the
            // keyring unusable and ends the reading.
            const auto value = co_await withinLimit(m_secretStore->read(key), m_keyringTimeout);
            if (value)
                m_secrets.insert(key, *value);
        } catch (...) {
            usable = false;
            break;
        }
    }

    for (auto it = legacy.cbegin(); usable && it != legacy.cend(); ++it) {
        // A token already in the keyring wins over its plain copy. The copy is only removed from
        // the file later.
        if (m_secrets.contains(it.key()))
            continue;
        try {
            co_await withinLimit(m_secretStore->write(it.key(), it.value()), m_keyringTimeout);
            m_secrets.insert(it.key(), it.value());
        } catch (...) {
            // The usable check in the loop condition stops the migration after the first failed
            // write.
            usable = false;
        }
    }

    if (usable) {
        // The keyring holds every token now; a copy that cannot be removed is moved again next run.
        for (const QString &key : std::as_const(m_plainSecretCopies))
            m_unsaved.insert(key, std::nullopt);
        // Queues removal of every plain copy. If this save fails, m_unsaved and
        // m_plainSecretCopies keep them for a later save.
        saveNow();
        co_return;
    }

    // Fallback: legacy tokens fill the gaps the keyring left. Their plain copies stay in the file.
    for (auto it = legacy.cbegin(); it != legacy.cend(); ++it) {
        if (!m_secrets.contains(it.key()))
            m_secrets.insert(it.key(), it.value());
    }
    // The memory store starts from a copy of m_secrets, so later writes reach both.
    m_secretStore = std::make_unique<MemorySecretStore>(std::make_shared<MemorySecretStore::Entries>(m_secrets));
    m_secretsPersistent = false;
    m_noticePending = true;
}

std::optional<QString> PreferenceStore::takeSecretsNotice()
{
    // The notice is given once: the flag is cleared by the first call.
    if (!std::exchange(m_noticePending, false))
        return std::nullopt;
    return Text::tr("Trousseau système indisponible : la connexion ne sera pas mémorisée.");
}

bool PreferenceStore::isSecretKey(const QString &key)
{
    for (const auto secretKey : keys::secretKeys) {
        if (key == secretKey)
            return true;
    }
    return false;
}

std::optional<QString> PreferenceStore::getString(const QString &key) const
{
    if (isSecretKey(key)) {
        const auto it = m_secrets.constFind(key);
        return it == m_secrets.cend() ? std::nullopt : std::optional<QString>(*it);
    }
    // A plain value read back from the INI file is normally a string, which getInt then parses.
    return plainString(m_values.value(key));
}

std::optional<qint64> PreferenceStore::getInt(const QString &key) const
{
    const auto text = getString(key);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text->toLongLong(&ok);
    // Text that is not a whole number, such as "12a", gives none.
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QCoro::Task<> PreferenceStore::setString(QString key, QString value)
{
    if (isSecretKey(key)) {
        co_await writeSecret(std::move(key), std::move(value));
        co_return;
    }
    // The memory copy changes before saving, so getString sees the new value at once even if the
    // save later fails.
    m_values.insert(key, value);
    const Saved saved = savePlain(key, value);
    // Rethrows a PreferenceStoreError when the batch save failed.
    co_await *saved;
}

QCoro::Task<> PreferenceStore::setInt(QString key, qint64 value)
{
    if (isSecretKey(key)) {
        co_await writeSecret(std::move(key), QString::number(value));
        co_return;
    }
    m_values.insert(key, value);
    const Saved saved = savePlain(key, value);
    co_await *saved;
}

QCoro::Task<> PreferenceStore::remove(QString key)
{
    if (isSecretKey(key)) {
        // A none value makes writeSecret remove the token.
        co_await writeSecret(std::move(key), std::nullopt);
        co_return;
    }
    m_values.remove(key);
    const Saved saved = savePlain(key, std::nullopt);
    co_await *saved;
}

// Nothing here touches the store after the keyring call started: the store may be gone when a
// slow keyring answers.
QCoro::Task<> PreferenceStore::writeSecret(QString key, std::optional<QString> value)
{
    // The memory copy changes before any keyring call, as with plain values.
    if (value)
        m_secrets.insert(key, *value);
    else
        m_secrets.remove(key);

    // A plain copy would outlive the value it was replaced with: it is only ever read or removed.
    const Saved plainCopyRemoved = m_plainSecretCopies.contains(key) ? savePlain(key, std::nullopt) : Saved();

    // A none value removes the entry from the secret store.
    auto saving = value ? m_secretStore->write(key, *value) : m_secretStore->remove(key);
    // The memory store used after a fallback needs no time-out.
    if (m_secretsPersistent)
        co_await withinLimit(std::move(saving), m_keyringTimeout);
    else
        co_await std::move(saving);
    // A default Saved is null, so this is skipped when there was no plain copy.
    if (plainCopyRemoved)
        co_await *plainCopyRemoved;
}

PreferenceStore::Saved PreferenceStore::savePlain(const QString &key, std::optional<QVariant> value)
{
    // emplace replaces an earlier queued change for the same key, so only the last change of a
    // burst reaches the file.
    m_unsaved.emplace(key, std::move(value));
    auto saved = std::make_shared<PendingResult<std::monostate>>();
    m_waitingForSave.push_back(saved);
    // Only the first write of a burst starts the timer. The others join the pending save.
    if (!m_saveTimer.isActive())
        m_saveTimer.start();
    return saved;
}

// A fresh QSettings per save: the status of a QSettings object stays at its first error forever,
// so a long-lived one could not tell whether this save worked. A format error only means the file
// held lines that could not be read; the save itself went through.
void PreferenceStore::saveNow()
{
    m_saveTimer.stop();
    // The waiters are taken out first, so each one is settled exactly once, by this save.
    const std::vector<Saved> waiting = std::exchange(m_waitingForSave, {});
    std::exception_ptr error;
    // With nothing queued, the waiters are settled as successful.
    if (!m_unsaved.isEmpty()) {
        QSettings file(m_settings->fileName(), m_settings->format());
        for (auto it = m_unsaved.cbegin(); it != m_unsaved.cend(); ++it) {
            if (it.value())
                file.setValue(it.key(), *it.value());
            else
                file.remove(it.key());
        }
        file.sync();
        // Only AccessError counts as a failed save.
        if (file.status() == QSettings::AccessError) {
            error = std::make_exception_ptr(PreferenceStoreError(
                QStringLiteral("could not save the preferences to %1").arg(file.fileName()).toStdString()));
        } else {
            for (auto it = m_unsaved.cbegin(); it != m_unsaved.cend(); ++it)
                m_plainSecretCopies.remove(it.key());
            // On error the queue is kept, so the next save writes these changes again.
            m_unsaved.clear();
        }
    }
    for (const Saved &saved : waiting) {
        if (error)
            saved->setError(error);
        else
            saved->setValue({});
    }
}

} // namespace calyra
