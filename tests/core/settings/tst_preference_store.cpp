/*
 * Checks PreferenceStore, which keeps plain values in a QSettings INI file and the auth_token and
 * refresh_token keys in a SecretStore. Every test opens the store through open() over one
 * temporary INI path and an in-memory keyring map shared across opens, so a second open sees what
 * the first saved, as a restart would. Two local SecretStore fakes stand in for keyrings that
 * fail, hang or refuse writes. The tests cover where each value lands, the move of legacy
 * plain-file tokens into the keyring, the batching of one event-loop pass's writes into one save,
 * and failures that throw while the new value stays in memory. The last two tests need a system
 * keyring on the session bus and skip without one.
 */
#include "core/settings/keychain_secret_store.h"
#include "core/settings/memory_secret_store.h"
#include "core/settings/pending_result.h"
#include "core/settings/preference_store.h"
#include "core/settings/secret_service_reader.h"
#include "core/utils/clock.h"
#include "support/await.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace calyra;
using namespace std::chrono_literals;

namespace {

// A keyring that fails every call, or never answers, like one without an unlocked collection.
class BrokenSecretStore : public SecretStore
{
public:
    // Fails throws from every call at once; Hangs suspends every call on m_never, which settles
    // only when the store is destroyed.
    enum class Mode { Fails, Hangs };
    // calls points at the test's own counter, so the test can read how often the keyring was
    // reached.
    explicit BrokenSecretStore(Mode mode, int *calls)
        : m_mode(mode)
        , m_calls(calls)
    {
    }
    // A hung call ends when the keyring goes, so that no caller is left suspended for good.
    ~BrokenSecretStore() override { m_never->setError(std::make_exception_ptr(SecretStoreError("keyring gone"))); }

    QCoro::Task<std::optional<QString>> read(QString) override
    {
        co_await answer();
        co_return std::nullopt;
    }
    QCoro::Task<> write(QString, QString) override { co_await answer(); }
    QCoro::Task<> remove(QString) override { co_await answer(); }

private:
    // Counts the call before failing or waiting, so both modes report each attempt.
    QCoro::Task<> answer()
    {
        ++*m_calls;
        if (m_mode == Mode::Fails)
            throw SecretStoreError("no keyring");
        // Copying the shared_ptr into the coroutine frame keeps the PendingResult alive while this
        // call is suspended.
        const auto never = m_never; // outlives this store, which may go first
        co_await *never;
    }

    Mode m_mode;
    int *m_calls;
    std::shared_ptr<PendingResult<bool>> m_never = std::make_shared<PendingResult<bool>>();
};

// A keyring that answers reads and refuses writes.
class ReadOnlySecretStore : public MemorySecretStore
{
public:
    using MemorySecretStore::MemorySecretStore;
    // The co_return makes this a coroutine, so the throw is stored in the returned task and
    // surfaces when it is awaited, not at the call.
    QCoro::Task<> write(QString, QString) override
    {
        throw SecretStoreError("write refused");
        co_return;
    }
};

} // namespace

class PreferenceStoreTest : public QObject
{
    Q_OBJECT

private:
    // One temporary folder for the whole test object; init removes the INI file so each test
    // starts without one.
    QTemporaryDir m_dir;
    // Shared with every MemorySecretStore that open() builds, so secrets outlive a store; init
    // replaces it for each test.
    std::shared_ptr<MemorySecretStore::Entries> m_keyring;

    [[nodiscard]] QString iniPath() const { return m_dir.filePath(QStringLiteral("calyra.ini")); }

    // Falls back to a memory keyring over m_keyring and blocks until the asynchronous open
    // finishes; each call builds a new QSettings over the same path.
    std::unique_ptr<PreferenceStore> open(std::unique_ptr<SecretStore> secrets = {})
    {
        if (!secrets)
            secrets = std::make_unique<MemorySecretStore>(m_keyring);
        return test::await(
            PreferenceStore::open(std::move(secrets), std::make_unique<QSettings>(iniPath(), QSettings::IniFormat)));
    }

    // QFile closes at the end of scope, so the text is on disk before a store opens the path.
    void writeIni(const QByteArray &text)
    {
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // Empty when the file cannot be opened, as before the first save or while a folder takes its
    // place.
    [[nodiscard]] QByteArray iniBytes() const
    {
        QFile file(iniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        QFile::remove(iniPath());
        m_keyring = std::make_shared<MemorySecretStore::Entries>();
    }
    void cleanup()
    {
        // Coroutines that the last objects settled on their way out resume from the event loop;
        // let them end here, as the app's loop would, rather than be left suspended at exit.
        QCoreApplication::sendPostedEvents();
        // Puts back the clock scale that unusableKeyringKeepsTokensInMemoryForTheRun sets.
        Clock::reset();
    }

    void valuesSurviveAReopenAndTokensStayInTheSecretStore()
    {
        {
            // Inner scope: this store is destroyed before the checks below, as at a restart.
            auto store = open();
            // With a working keyring, secrets persist and no notice is waiting.
            QVERIFY(store->secretsPersistent());
            QCOMPARE(store->takeSecretsNotice(), std::nullopt);
            // Commas, brackets, quotes and '=' check that the INI format keeps the text as is.
            test::await(store->setString(QStringLiteral("theme_json"), QStringLiteral(R"({"a": [1, 2], "b": "x=y"})")));
            // 1,700,000,000,123 is far above an int's 2,147,483,647, so the value must round-trip
            // as 64-bit.
            test::await(store->setInt(QStringLiteral("token_expires_at"), 1'700'000'000'123));
            test::await(store->setString(QStringLiteral("auth_token"), QStringLiteral("access-secret")));
            test::await(store->setString(QStringLiteral("refresh_token"), QStringLiteral("refresh-secret")));
        }
        QCOMPARE(m_keyring->value(QStringLiteral("auth_token")), QStringLiteral("access-secret"));
        // Both token values contain "secret" and no other value does, so its absence means neither
        // token reached the file.
        QVERIFY(!iniBytes().contains("secret"));

        auto store = open();
        QCOMPARE(store->getString(QStringLiteral("theme_json")), QStringLiteral(R"({"a": [1, 2], "b": "x=y"})"));
        QCOMPARE(store->getInt(QStringLiteral("token_expires_at")), 1'700'000'000'123);
        QCOMPARE(store->getString(QStringLiteral("auth_token")), QStringLiteral("access-secret"));
        QCOMPARE(store->getString(QStringLiteral("refresh_token")), QStringLiteral("refresh-secret"));

        test::await(store->remove(QStringLiteral("auth_token")));
        test::await(store->remove(QStringLiteral("theme_json")));
        QCOMPARE(store->getString(QStringLiteral("auth_token")), std::nullopt);
        QVERIFY(!m_keyring->contains(QStringLiteral("auth_token")));
        // A fresh open shows that the removal of theme_json was saved, not only applied in memory.
        QCOMPARE(open()->getString(QStringLiteral("theme_json")), std::nullopt);
    }

    void writesOfOnePassAreSavedTogetherAfterIt()
    {
        auto store = open();
        // The tasks are kept unawaited: setInt and remove apply to memory at once and leave the
        // save for later.
        std::vector<QCoro::Task<>> writes;
        for (int i = 0; i < 20; ++i)
            writes.push_back(store->setInt(QStringLiteral("key%1").arg(i), i));
        writes.push_back(store->remove(QStringLiteral("key0")));
        QCOMPARE(store->getInt(QStringLiteral("key19")), 19);
        // The removal queued after the write of key0 wins in memory.
        QCOMPARE(store->getInt(QStringLiteral("key0")), std::nullopt);
        // Nothing is on disk yet: no key appears in the file.
        QVERIFY(!iniBytes().contains("key"));

        // One save after the pass holds them all.
        test::await(std::move(writes.front()));
        const QByteArray saved = iniBytes();
        QVERIFY(!saved.contains("key0="));
        for (int i = 1; i < 20; ++i)
            QVERIFY(saved.contains(QStringLiteral("key%1=%1\n").arg(i).toUtf8()));
        // The remaining tasks are awaited so none stays suspended when the test ends.
        for (auto write = writes.begin() + 1; write != writes.end(); ++write)
            test::await(std::move(*write));
    }

    // The two tasks are dropped unawaited together with the store; the reopen requires that
    // pending writes reach the file when the store is destroyed.
    void writesNotSavedYetSurviveTheStore()
    {
        {
            auto store = open();
            auto theme = store->setString(QStringLiteral("theme_mode"), QStringLiteral("light"));
            auto expiry = store->setInt(QStringLiteral("token_expires_at"), 42);
        }
        auto store = open();
        QCOMPARE(store->getString(QStringLiteral("theme_mode")), QStringLiteral("light"));
        QCOMPARE(store->getInt(QStringLiteral("token_expires_at")), 42);
    }

    void storedValueOfTheWrongTypeReadsAsNone()
    {
        // QSettings reads an unquoted a,b in INI format as a string list, so it is no string; soon
        // is no integer; 12 reads both as an integer and as text.
        writeIni("[General]\ntoken_expires_at=soon\nserver_url=a,b\ncount=12\n");
        auto store = open();
        QCOMPARE(store->getInt(QStringLiteral("token_expires_at")), std::nullopt);
        QCOMPARE(store->getString(QStringLiteral("server_url")), std::nullopt);
        QCOMPARE(store->getInt(QStringLiteral("count")), 12);
        QCOMPARE(store->getString(QStringLiteral("count")), QStringLiteral("12"));
    }

    // Rows differ only in whether the keyring already holds an access token; a null QString marks
    // the empty keyring.
    void legacyPlainTokens_data()
    {
        QTest::addColumn<QString>("keyringToken");
        QTest::addColumn<QString>("expectedToken");
        QTest::newRow("keyring empty: moved into it") << QString() << "legacy-access";
        QTest::newRow("keyring has one: keyring wins") << "keyring-access"
                                                       << "keyring-access";
    }
    void legacyPlainTokens()
    {
        QFETCH(QString, keyringToken);
        QFETCH(QString, expectedToken);
        writeIni("[General]\nauth_token=legacy-access\nrefresh_token=legacy-refresh\nserver_url=https://s\n");
        // isNull rather than isEmpty, since only the first row's QString() is null.
        if (!keyringToken.isNull())
            m_keyring->insert(QStringLiteral("auth_token"), keyringToken);

        auto store = open();
        QVERIFY(store->secretsPersistent());
        QCOMPARE(store->getString(QStringLiteral("auth_token")), expectedToken);
        QCOMPARE(store->getString(QStringLiteral("refresh_token")), QStringLiteral("legacy-refresh"));
        QCOMPARE(m_keyring->value(QStringLiteral("auth_token")), expectedToken);
        QCOMPARE(m_keyring->value(QStringLiteral("refresh_token")), QStringLiteral("legacy-refresh"));
        // Legacy token lines leave the file in both rows, even when the keyring copy wins, while
        // server_url stays.
        QVERIFY(!iniBytes().contains("legacy"));
        QVERIFY(iniBytes().contains("server_url=https://s"));
    }

    void legacyTokensStayWhereTheyAreWhenTheKeyringCannotTakeThem()
    {
        writeIni("[General]\nauth_token=legacy-access\n");
        // Reads succeed but writes throw, so moving the legacy token fails; the store reports
        // secrets as not persistent and keeps the file copy.
        auto store = open(std::make_unique<ReadOnlySecretStore>(m_keyring));
        QVERIFY(!store->secretsPersistent());
        QCOMPARE(store->getString(QStringLiteral("auth_token")), QStringLiteral("legacy-access"));
        QVERIFY(iniBytes().contains("legacy-access"));

        // The replaced copy must not come back at the next start.
        test::await(store->setString(QStringLiteral("auth_token"), QStringLiteral("new-access")));
        QCOMPARE(store->getString(QStringLiteral("auth_token")), QStringLiteral("new-access"));
        // "access" matches both the legacy and the new value, so the file holds neither: the new
        // token stays in memory and the old line is gone.
        QVERIFY(!iniBytes().contains("access"));
    }

    void unusableKeyringKeepsTokensInMemoryForTheRun_data()
    {
        QTest::addColumn<BrokenSecretStore::Mode>("mode");
        QTest::newRow("fails at once") << BrokenSecretStore::Mode::Fails;
        QTest::newRow("never answers") << BrokenSecretStore::Mode::Hangs;
    }
    void unusableKeyringKeepsTokensInMemoryForTheRun()
    {
        QFETCH(BrokenSecretStore::Mode, mode);
        // At scale 0.01 a 3000 ms wait on Clock takes about 30 ms.
        Clock::setScale(0.01);
        writeIni("[General]\nrefresh_token=legacy-refresh\n");
        int calls = 0;
        const qint64 before = Clock::nowMs();
        auto store = open(std::make_unique<BrokenSecretStore>(mode, &calls));
        // In Hangs mode open still returns, after at least 3000 ms on Clock.
        if (mode == BrokenSecretStore::Mode::Hangs)
            QVERIFY(Clock::nowMs() - before >= 3000);
        // One keyring call during open; the later check for 1 shows that no set or remove reaches
        // the keyring once it is found unusable.
        QCOMPARE(calls, 1);

        QVERIFY(!store->secretsPersistent());
        QCOMPARE(store->takeSecretsNotice(),
                 QStringLiteral("Trousseau système indisponible : la connexion ne sera pas mémorisée."));
        // The notice is handed out once; a second take returns none.
        QCOMPARE(store->takeSecretsNotice(), std::nullopt);
        // The legacy token is still served from memory for this run.
        QCOMPARE(store->getString(QStringLiteral("refresh_token")), QStringLiteral("legacy-refresh"));

        test::await(store->setString(QStringLiteral("auth_token"), QStringLiteral("memory-access")));
        test::await(store->remove(QStringLiteral("refresh_token")));
        QCOMPARE(calls, 1);
        QCOMPARE(store->getString(QStringLiteral("auth_token")), QStringLiteral("memory-access"));
        QCOMPARE(store->getString(QStringLiteral("refresh_token")), std::nullopt);
        // Neither the new access token nor any refresh_token line is in the file.
        QVERIFY(!iniBytes().contains("access"));
        QVERIFY(!iniBytes().contains("refresh"));
    }

    void failedSaveThrowsAndKeepsTheNewValueInMemory()
    {
        auto store = open();
        test::await(store->setString(QStringLiteral("theme_mode"), QStringLiteral("light")));
        QFile::remove(iniPath());
        QVERIFY(QDir().mkpath(iniPath())); // a folder where the file should be: it cannot be saved

        // The save fails and throws, yet the value reads back as system.
        QVERIFY_THROWS_EXCEPTION(PreferenceStoreError,
                                 test::await(store->setString(QStringLiteral("theme_mode"), QStringLiteral("system"))));
        QCOMPARE(store->getString(QStringLiteral("theme_mode")), QStringLiteral("system"));

        QVERIFY(QDir().rmdir(iniPath()));
        // With the folder gone the next save succeeds and a new open sees dark.
        test::await(store->setString(QStringLiteral("theme_mode"), QStringLiteral("dark")));
        QCOMPARE(open()->getString(QStringLiteral("theme_mode")), QStringLiteral("dark"));
    }

    void aFailedSaveFailsEveryWriteItHeldAndIsTriedAgain()
    {
        auto store = open();
        // The folder is in place before the two writes, so the save holding both fails.
        QVERIFY(QDir().mkpath(iniPath()));
        auto theme = store->setString(QStringLiteral("theme_mode"), QStringLiteral("light"));
        auto server = store->setString(QStringLiteral("server_url"), QStringLiteral("https://s"));
        // Both writes held by the failed save throw PreferenceStoreError.
        QVERIFY_THROWS_EXCEPTION(PreferenceStoreError, test::await(std::move(theme)));
        QVERIFY_THROWS_EXCEPTION(PreferenceStoreError, test::await(std::move(server)));

        QVERIFY(QDir().rmdir(iniPath()));
        // Saving an unrelated key after the folder is removed also writes the two failed values,
        // as the reopen shows.
        test::await(store->setString(QStringLiteral("theme_json"), QStringLiteral("{}")));
        auto reopened = open();
        QCOMPARE(reopened->getString(QStringLiteral("theme_mode")), QStringLiteral("light"));
        QCOMPARE(reopened->getString(QStringLiteral("server_url")), QStringLiteral("https://s"));
    }

    void failedKeyringWriteThrowsAndKeepsTheNewValueInMemory()
    {
        auto store = open(std::make_unique<ReadOnlySecretStore>(m_keyring));
        // Secrets still count as persistent here, although writes will be refused.
        QVERIFY(store->secretsPersistent());
        QVERIFY_THROWS_EXCEPTION(SecretStoreError,
                                 test::await(store->setString(QStringLiteral("auth_token"), QStringLiteral("a"))));
        // The refused write throws SecretStoreError, yet the new token reads back from memory.
        QCOMPARE(store->getString(QStringLiteral("auth_token")), QStringLiteral("a"));
    }

    void systemKeyringRoundTrip()
    {
        // A fresh UUID per run keeps these entries apart from those of other runs on the same
        // keyring.
        const QString service = QStringLiteral("Calyra test %1")
                                    .arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
        auto openWithKeyring = [&] {
            return test::await(PreferenceStore::open(std::make_unique<KeychainSecretStore>(service),
                                                     std::make_unique<QSettings>(iniPath(), QSettings::IniFormat)));
        };
        // Any exception from the probe write or remove turns into a skip rather than a failure.
        try {
            KeychainSecretStore probe(service);
            test::await(probe.write(QStringLiteral("probe"), QStringLiteral("1")), 3000);
            test::await(probe.remove(QStringLiteral("probe")), 3000);
        } catch (const std::exception &) {
            QSKIP("no system keyring answers here (run under dbus-run-session with gnome-keyring)");
        }

        // A legacy refresh token in the file must move to the real keyring on open.
        writeIni("[General]\nrefresh_token=legacy-refresh\n");
        {
            auto store = openWithKeyring();
            QVERIFY(store->secretsPersistent());
            test::await(store->setString(QStringLiteral("auth_token"), QStringLiteral("keyring-access")));
        }
        // After the store closes, neither the legacy nor the new token is in the file.
        QVERIFY(!iniBytes().contains("legacy-refresh"));
        QVERIFY(!iniBytes().contains("keyring-access"));

        auto store = openWithKeyring();
        QVERIFY(store->secretsPersistent());
        QCOMPARE(store->getString(QStringLiteral("auth_token")), QStringLiteral("keyring-access"));
        QCOMPARE(store->getString(QStringLiteral("refresh_token")), QStringLiteral("legacy-refresh"));
        test::await(store->remove(QStringLiteral("auth_token")));
        test::await(store->remove(QStringLiteral("refresh_token")));
        test::await(store->remove(QStringLiteral("refresh_token"))); // removing nothing succeeds

        // A new open finds both tokens removed from the real keyring.
        auto reopened = openWithKeyring();
        QVERIFY(reopened->secretsPersistent());
        QCOMPARE(reopened->getString(QStringLiteral("auth_token")), std::nullopt);
        QCOMPARE(reopened->getString(QStringLiteral("refresh_token")), std::nullopt);
    }

    // The bus reader must find exactly what the library filed, under the library's own attributes.
    void keyringTextsAreFoundStraightOnTheBus()
    {
        const QString service = QStringLiteral("Calyra test %1")
                                    .arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
        // The library store writes; the bus reader looks the entries up on the session bus by
        // itself.
        KeychainSecretStore library(service);
        try {
            // Accented letters and an emoji check that text keeps its encoding between the two.
            test::await(library.write(QStringLiteral("auth_token"), QStringLiteral("jeton é ü 🎵")), 3000);
        } catch (const std::exception &) {
            QSKIP("no system keyring answers here (run under dbus-run-session with gnome-keyring)");
        }
        SecretServiceReader reader(QDBusConnection::sessionBus());
        auto find = [&](const QString &inService, const QString &key) {
            return test::await(reader.find(inService, key), 3000);
        };
        QCOMPARE(find(service, QStringLiteral("auth_token")), QStringLiteral("jeton é ü 🎵"));
        QCOMPARE(find(service, QStringLiteral("refresh_token")), std::nullopt);
        // A service name that only extends this one must not match.
        QCOMPARE(find(service + QStringLiteral(" other"), QStringLiteral("auth_token")), std::nullopt);

        test::await(library.write(QStringLiteral("auth_token"), QStringLiteral("second")), 3000);
        QCOMPARE(find(service, QStringLiteral("auth_token")), QStringLiteral("second")); // its session again
        QCOMPARE(test::await(library.read(QStringLiteral("auth_token")), 3000), QStringLiteral("second"));
        test::await(library.remove(QStringLiteral("auth_token")), 3000);
        // A removal through the library is seen both by the bus reader and by the library.
        QCOMPARE(find(service, QStringLiteral("auth_token")), std::nullopt);
        QCOMPARE(test::await(library.read(QStringLiteral("auth_token")), 3000), std::nullopt);
    }
};

CALYRA_TEST_GUILESS_MAIN(PreferenceStoreTest)
#include "tst_preference_store.moc"
