/*
 * Turns qtkeychain jobs into coroutines. runJob settles a PendingResult from each job's finished
 * signal. read, write and remove map library errors to SecretStoreError, treating a missing entry
 * as none on read and as success on removal. A read first asks the direct Secret Service reader,
 * when one exists and no write or removal of this store is pending in the library. It falls back
 * to a library read when that finds nothing. Writes and removals count themselves in m_libraryJobs
 * from start to finish.
 */
#include "core/settings/keychain_secret_store.h"

#include "core/settings/pending_result.h"
#include "core/settings/secret_service_reader.h"

#include <qt6keychain/keychain.h>

#include <memory>

namespace calyra {

namespace {

struct JobOutcome
{
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QString text;
};

// The job deletes itself once finished; nothing here touches the store after the job started,
// so the store may be gone by the time a slow keyring answers.
QCoro::Task<JobOutcome> runJob(QKeychain::Job *job, std::shared_ptr<int> running = {})
{
    auto result = std::make_shared<PendingResult<JobOutcome>>();
    // The handler below deletes the job with deleteLater, after copying its outcome.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    if (running)
        ++*running;
    // The counter is shared, so decrementing it stays valid even after the store is destroyed.
    QObject::connect(job, &QKeychain::Job::finished, job, [result, running](QKeychain::Job *finished) {
        if (running)
            --*running;
        JobOutcome outcome{finished->error(), finished->errorString(), {}};
        // Only read jobs carry text. Write and delete outcomes keep it empty.
        if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(finished))
            outcome.text = read->textData();
        finished->deleteLater();
        // PendingResult resumes the awaiting coroutine from the event loop, after this handler has
        // returned.
        result->setValue(std::move(outcome));
    });
    job->start();
    co_return co_await *result;
}

SecretStoreError failure(const char *operation, const JobOutcome &outcome)
{
    // Produces messages such as "keyring read failed (N): library text", with N the numeric
    // QKeychain error.
    return SecretStoreError(QStringLiteral("keyring %1 failed (%2): %3")
                                .arg(QLatin1String(operation))
                                .arg(int(outcome.error))
                                .arg(outcome.errorString)
                                .toStdString());
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service)
    : m_service(std::move(service))
{
    if (SecretServiceReader::suitsThisSession())
        m_reader = std::make_shared<SecretServiceReader>(QDBusConnection::sessionBus());
}

QCoro::Task<std::optional<QString>> KeychainSecretStore::read(QString key)
{
    // Copies: the store may be gone by the time the keyring answers.
    const QString service = m_service;
    // The reader is copied so it stays alive across the await. A none from it falls through to the
    // library read.
    if (auto reader = m_reader; reader && *m_libraryJobs == 0) {
        if (auto found = co_await reader->find(service, key))
            co_return found;
    }
    auto *job = new QKeychain::ReadPasswordJob(service);
    job->setKey(key);
    const JobOutcome outcome = co_await runJob(job);
    // An absent entry is a normal none, not a failure.
    if (outcome.error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (outcome.error != QKeychain::NoError)
        throw failure("read", outcome);
    co_return outcome.text;
}

QCoro::Task<> KeychainSecretStore::write(QString key, QString value)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    const JobOutcome outcome = co_await runJob(job, m_libraryJobs);
    if (outcome.error != QKeychain::NoError)
        throw failure("write", outcome);
}

QCoro::Task<> KeychainSecretStore::remove(QString key)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    const JobOutcome outcome = co_await runJob(job, m_libraryJobs);
    // Removing an entry that is not there counts as done.
    if (outcome.error != QKeychain::NoError && outcome.error != QKeychain::EntryNotFound)
        throw failure("remove", outcome);
}

} // namespace calyra
