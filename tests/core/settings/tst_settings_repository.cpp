/*
 * Checks SettingsRepository, the typed layer over PreferenceStore. It covers theme mode stored by
 * name, the auth session with its expiry and refresh token, and a server address with an in-memory
 * override. It also covers tokens handed out only for the server origin that issued them, device
 * and session ids, the last cast device and theme JSON. reopen() destroys the repository and store
 * and opens both again over the same INI path and shared memory keyring, so most tests check a
 * value both live and after a simulated restart. init starts each test with no file and an empty
 * keyring, and signal spies count how often authSessionChanged and serverUrlChanged fire.
 */
#include "core/settings/memory_secret_store.h"
#include "core/settings/preference_store.h"
#include "core/settings/settings_repository.h"
#include "core/utils/clock.h"
#include "support/await.h"

#include "calyra/build_config.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace calyra;
using namespace std::chrono_literals;

class SettingsRepositoryTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::shared_ptr<MemorySecretStore::Entries> m_keyring;
    // Declared before m_repo, which is built over *m_store; reopen and cleanup reset the
    // repository first so it does not outlive the store it refers to.
    std::unique_ptr<PreferenceStore> m_store;
    std::unique_ptr<SettingsRepository> m_repo;

    [[nodiscard]] QString iniPath() const { return m_dir.filePath(QStringLiteral("calyra.ini")); }

    // Opens the same file and keyring again, as the next run would.
    SettingsRepository &reopen()
    {
        // The repository goes first because it was built over *m_store.
        m_repo.reset();
        m_store.reset(); // as at a restart: the old store has saved everything and let go of the file
        m_store = test::await(PreferenceStore::open(std::make_unique<MemorySecretStore>(m_keyring),
                                                    std::make_unique<QSettings>(iniPath(), QSettings::IniFormat)));
        // Returns the member, so after a reopen m_repo and the returned reference are the same
        // repository.
        m_repo = std::make_unique<SettingsRepository>(*m_store);
        return *m_repo;
    }

    void writeIni(const QByteArray &text)
    {
        // QFile closes at the end of scope, so the bytes are on disk before the next reopen reads
        // them.
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    [[nodiscard]] QByteArray iniBytes() const
    {
        QFile file(iniPath());
        // Empty when the file cannot be opened, as before any save.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        QFile::remove(iniPath());
        m_keyring = std::make_shared<MemorySecretStore::Entries>();
        reopen();
    }
    void cleanup()
    {
        m_repo.reset();
        m_store.reset();
        Clock::reset();
    }

    void themeMode_data()
    {
        // Only the exact lowercase names light, dark and system select a mode; absent, differently
        // cased or empty values fall back to Dark.
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<ThemeMode>("mode");
        QTest::newRow("absent") << QByteArray() << ThemeMode::Dark;
        QTest::newRow("light") << QByteArray("theme_mode=light") << ThemeMode::Light;
        QTest::newRow("dark") << QByteArray("theme_mode=dark") << ThemeMode::Dark;
        QTest::newRow("system") << QByteArray("theme_mode=system") << ThemeMode::System;
        QTest::newRow("unknown") << QByteArray("theme_mode=Light") << ThemeMode::Dark;
        QTest::newRow("empty") << QByteArray("theme_mode=") << ThemeMode::Dark;
    }
    void themeMode()
    {
        QFETCH(QByteArray, stored);
        QFETCH(ThemeMode, mode);
        // The absent row writes an empty General group.
        writeIni("[General]\n" + stored + "\n");
        QCOMPARE(reopen().themeMode(), mode);
    }

    void themeModeIsStoredByName_data()
    {
        QTest::addColumn<ThemeMode>("mode");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("light") << ThemeMode::Light << QByteArray("theme_mode=light");
        QTest::newRow("dark") << ThemeMode::Dark << QByteArray("theme_mode=dark");
        QTest::newRow("system") << ThemeMode::System << QByteArray("theme_mode=system");
    }
    void themeModeIsStoredByName()
    {
        QFETCH(ThemeMode, mode);
        QFETCH(QByteArray, line);
        test::await(m_repo->setThemeMode(mode));
        // Checks the file line before the reopen, so the mode is written by name and not only kept
        // in memory.
        QVERIFY(iniBytes().contains(line));
        QCOMPARE(reopen().themeMode(), mode);
    }

    void setAuthSession_data()
    {
        // lifetime is the expected seconds until expiry: zero or negative expiresIn both give 900
        // s, and an empty refresh token is stored as none, like a missing one.
        QTest::addColumn<qint64>("expiresIn");
        QTest::addColumn<std::optional<QString>>("refresh");
        QTest::addColumn<qint64>("lifetime");
        QTest::addColumn<std::optional<QString>>("storedRefresh");
        QTest::newRow("full") << qint64(3600) << std::optional<QString>(QStringLiteral("r2")) << qint64(3600)
                              << std::optional<QString>(QStringLiteral("r2"));
        QTest::newRow("one second") << qint64(1) << std::optional<QString>(QStringLiteral("r2")) << qint64(1)
                                    << std::optional<QString>(QStringLiteral("r2"));
        QTest::newRow("zero lifetime") << qint64(0) << std::optional<QString>(QStringLiteral("r2")) << qint64(900)
                                       << std::optional<QString>(QStringLiteral("r2"));
        QTest::newRow("negative lifetime") << qint64(-30) << std::optional<QString>(QStringLiteral("r2")) << qint64(900)
                                           << std::optional<QString>(QStringLiteral("r2"));
        QTest::newRow("empty refresh token")
            << qint64(60) << std::optional<QString>(QString()) << qint64(60) << std::optional<QString>();
        QTest::newRow("no refresh token")
            << qint64(60) << std::optional<QString>() << qint64(60) << std::optional<QString>();
    }
    void setAuthSession()
    {
        QFETCH(qint64, expiresIn);
        QFETCH(std::optional<QString>, refresh);
        QFETCH(qint64, lifetime);
        QFETCH(std::optional<QString>, storedRefresh);
        // A first session with refresh token r1, so the rows without one show the old token
        // removed rather than left behind.
        test::await(m_repo->setAuthSession(QStringLiteral("a1"), 100, QStringLiteral("r1")));
        // The spy starts after the first session, so it counts only the change under test.
        QSignalSpy changed(m_repo.get(), &SettingsRepository::authSessionChanged);

        const qint64 before = Clock::nowMs();
        test::await(m_repo->setAuthSession(QStringLiteral("a2"), expiresIn, refresh));
        const qint64 after = Clock::nowMs();
        QCOMPARE(changed.count(), 1);

        // The same checks run on the live repository and after a restart.
        for (bool restarted : {false, true}) {
            auto &repo = restarted ? reopen() : *m_repo;
            QCOMPARE(repo.authToken(), QStringLiteral("a2"));
            QCOMPARE(repo.refreshToken(), storedRefresh);
            const auto expiresAt = repo.tokenExpiresAt();
            QVERIFY(expiresAt);
            // The expiry reads back as local time both live and after the reopen.
            QCOMPARE(expiresAt->timeSpec(), Qt::LocalTime);
            // Expiry lies between before and after plus the lifetime; for the zero-lifetime row
            // with before = 5,000 ms it must be at least 905,000 ms.
            QVERIFY(expiresAt->toMSecsSinceEpoch() >= before + lifetime * 1000);
            QVERIFY(expiresAt->toMSecsSinceEpoch() <= after + lifetime * 1000);
        }
        // The keyring holds a refresh_token entry exactly when one is expected.
        QCOMPARE(m_keyring->contains(QStringLiteral("refresh_token")), storedRefresh.has_value());
    }

    void tokensNeverReachThePlainFile()
    {
        test::await(m_repo->setServerUrl(QStringLiteral("https://music.test")));
        test::await(m_repo->setAuthSession(QStringLiteral("access-7Qx"), 3600, QStringLiteral("refresh-9Zk")));
        const QByteArray bytes = iniBytes();
        // The expiry and server address are plain entries, while neither token's value nor its key
        // name appears in the file.
        QVERIFY(bytes.contains("token_expires_at="));
        QVERIFY(bytes.contains("server_url=https://music.test"));
        QVERIFY(!bytes.contains("access-7Qx"));
        QVERIFY(!bytes.contains("refresh-9Zk"));
        QVERIFY(!bytes.contains("auth_token"));
        QVERIFY(!bytes.contains("refresh_token"));
        QCOMPARE(m_keyring->value(QStringLiteral("auth_token")), QStringLiteral("access-7Qx"));
    }

    void signOutRemovesOnlyTheSession()
    {
        test::await(m_repo->setServerUrl(QStringLiteral("https://music.test")));
        test::await(m_repo->setThemeMode(ThemeMode::Light));
        test::await(m_repo->setThemeJson(QStringLiteral("{}")));
        test::await(m_repo->setCastLastDevice(QStringLiteral(R"({"name":"Salon"})")));
        // Taken before sign-out so the id can be compared after the restart.
        const QString deviceId = m_repo->getOrCreateTesselDeviceId();
        test::await(m_repo->setAuthSession(QStringLiteral("a"), 3600, QStringLiteral("r")));
        QSignalSpy changed(m_repo.get(), &SettingsRepository::authSessionChanged);

        test::await(m_repo->clearAuthSession());
        // One signal for the whole sign-out.
        QCOMPARE(changed.count(), 1);

        auto &repo = reopen();
        QCOMPARE(repo.authToken(), std::nullopt);
        QCOMPARE(repo.refreshToken(), std::nullopt);
        QCOMPARE(repo.tokenExpiresAt(), std::nullopt);
        // Signing out empties the keyring, while every other setting and the device id survive the
        // restart.
        QVERIFY(m_keyring->isEmpty());
        QCOMPARE(repo.serverUrl(), QStringLiteral("https://music.test"));
        QCOMPARE(repo.themeMode(), ThemeMode::Light);
        QCOMPARE(repo.themeJson(), QStringLiteral("{}"));
        QCOMPARE(repo.castLastDevice(), QStringLiteral(R"({"name":"Salon"})"));
        QCOMPARE(repo.getOrCreateTesselDeviceId(), deviceId);
    }

    // Which server address in force still gets the session issued for https://music.test.
    void tokensBelongToTheServerThatIssuedThem_data()
    {
        QTest::addColumn<QString>("inForce");
        QTest::addColumn<bool>("override");
        QTest::addColumn<bool>("handedOut");
        QTest::newRow("same address") << "https://music.test" << false << true;
        // Spaces, no scheme, an explicit 443 and a path: the test expects this to count as the
        // issuing origin.
        QTest::newRow("written another way") << " music.test:443/sub/ " << false << true;
        QTest::newRow("other host") << "https://other.test" << false << false;
        QTest::newRow("other port") << "https://music.test:8443" << false << false;
        QTest::newRow("other scheme") << "http://music.test" << false << false;
        // An override to another address hides the session just as a stored change does.
        QTest::newRow("override for this run") << "http://127.0.0.1:8080" << true << false;
    }
    void tokensBelongToTheServerThatIssuedThem()
    {
        QFETCH(QString, inForce);
        QFETCH(bool, override);
        QFETCH(bool, handedOut);
        test::await(m_repo->setServerUrl(QStringLiteral("https://music.test")));
        test::await(m_repo->setAuthSession(QStringLiteral("a"), 3600, QStringLiteral("r")));
        // The override is set without awaiting and lives only in memory; the other rows store the
        // address.
        if (override)
            m_repo->setServerUrlOverride(inForce);
        else
            test::await(m_repo->setServerUrl(inForce));
        QCOMPARE(m_repo->authToken().has_value(), handedOut);
        QCOMPARE(m_repo->refreshToken().has_value(), handedOut);
        // The next run decides the same way.
        auto &next = reopen();
        // The override is not stored, so the next run has to set it again.
        if (override)
            next.setServerUrlOverride(inForce);
        QCOMPARE(next.authToken().has_value(), handedOut);
        QCOMPARE(next.refreshToken().has_value(), handedOut);
        // Back at the issuing server the session is there again.
        test::await(m_repo->setServerUrl(QStringLiteral("https://music.test/")));
        QCOMPARE(m_repo->authToken(), QStringLiteral("a"));
    }

    void tokensComeFromTheAddressTheyWereIssuedBy()
    {
        test::await(m_repo->setServerUrl(QStringLiteral("https://new.test")));
        // The fourth argument names the issuing address, which differs from the stored server.
        test::await(
            m_repo->setAuthSession(QStringLiteral("a"), 3600, QStringLiteral("r"), QStringLiteral("https://old.test")));
        QCOMPARE(m_repo->authToken(), std::nullopt);
        // The origin is kept as scheme, host and port, with 443 filled in.
        QCOMPARE(m_repo->tokenOrigin(), QStringLiteral("https://old.test:443"));
    }

    void aSessionStoredWithoutItsOriginBelongsToTheStoredServer()
    {
        // A token in the keyring with no origin recorded beside it.
        m_keyring->insert(QStringLiteral("auth_token"), QStringLiteral("legacy"));
        writeIni("[General]\nserver_url=https://music.test\n");
        auto &repo = reopen();
        QCOMPARE(repo.authToken(), QStringLiteral("legacy"));
        // The token is handed out for the stored server_url and hidden once the override names
        // another host.
        repo.setServerUrlOverride(QStringLiteral("https://elsewhere.test"));
        QCOMPARE(repo.authToken(), std::nullopt);
    }

    void unreadableExpiryReadsAsNone()
    {
        writeIni("[General]\ntoken_expires_at=tomorrow\n");
        // tomorrow is no number, so there is no expiry.
        QCOMPARE(reopen().tokenExpiresAt(), std::nullopt);
    }

    void serverUrl()
    {
        // With nothing stored, the address comes from the build configuration.
        QCOMPARE(m_repo->serverUrl(), QString::fromUtf8(build::defaultServerUrl));
        QSignalSpy changed(m_repo.get(), &SettingsRepository::serverUrlChanged);

        test::await(m_repo->setServerUrl(QStringLiteral("  https://music.test/ ")));
        QCOMPARE(changed.count(), 1);
        // Setting the same text again emits nothing.
        test::await(m_repo->setServerUrl(QStringLiteral("  https://music.test/ ")));
        QCOMPARE(changed.count(), 1);
        // The text is stored as given, spaces and slash included.
        QCOMPARE(reopen().serverUrl(), QStringLiteral("  https://music.test/ "));
    }

    void serverUrlOverrideIsNotWrittenAndEndsWithTheNextSave()
    {
        test::await(m_repo->setServerUrl(QStringLiteral("https://stored.test")));
        QSignalSpy changed(m_repo.get(), &SettingsRepository::serverUrlChanged);

        // The override emits and takes effect at once but is not written to the file.
        m_repo->setServerUrlOverride(QStringLiteral("http://127.0.0.1:8080"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(m_repo->serverUrl(), QStringLiteral("http://127.0.0.1:8080"));
        QVERIFY(!iniBytes().contains("127.0.0.1"));

        // A stored change replaces the override and emits again.
        test::await(m_repo->setServerUrl(QStringLiteral("https://chosen.test")));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(m_repo->serverUrl(), QStringLiteral("https://chosen.test"));
        QCOMPARE(reopen().serverUrl(), QStringLiteral("https://chosen.test"));
    }

    void tesselDeviceId_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("created");
        // An absent or empty id is created; a stored one is kept.
        QTest::newRow("absent") << QByteArray() << true;
        QTest::newRow("stored empty") << QByteArray("tessel_device_id=") << true;
        QTest::newRow("stored") << QByteArray("tessel_device_id=device-42") << false;
    }
    void tesselDeviceId()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, created);
        writeIni("[General]\n" + stored + "\n");
        auto &repo = reopen();

        const qint64 before = Clock::nowMs();
        const QString id = repo.getOrCreateTesselDeviceId();
        const qint64 after = Clock::nowMs();
        if (created) {
            // A created id is device- followed by 13 digits of Clock milliseconds since the epoch,
            // such as device-1700000000123.
            QVERIFY(QRegularExpression(QStringLiteral("^device-\\d{13}$")).match(id).hasMatch());
            // mid(7) skips the seven characters of the device- prefix.
            const qint64 ms = id.mid(7).toLongLong();
            QVERIFY(ms >= before && ms <= after);
        } else {
            QCOMPARE(id, QStringLiteral("device-42"));
        }
        // Five seconds later the same id comes back, so it is kept rather than rebuilt from the
        // clock, and the reopen shows it was saved.
        Clock::advance(5s);
        QCOMPARE(repo.getOrCreateTesselDeviceId(), id);
        QCOMPARE(reopen().getOrCreateTesselDeviceId(), id);
    }

    void tesselSessionIdIsRemovedByNone()
    {
        writeIni("[General]\ntessel_session_id=s-1\n");
        auto &repo = reopen();
        QCOMPARE(repo.tesselSessionId(), QStringLiteral("s-1"));
        // nullopt removes the key from the file rather than writing an empty value.
        test::await(repo.setTesselSessionId(std::nullopt));
        QCOMPARE(repo.tesselSessionId(), std::nullopt);
        QVERIFY(!iniBytes().contains("tessel_session_id"));
    }

    void emptyCastDeviceRemovesTheKey()
    {
        test::await(m_repo->setCastLastDevice(QStringLiteral(R"({"id":"c1","host":"10.0.0.2"})")));
        QCOMPARE(reopen().castLastDevice(), QStringLiteral(R"({"id":"c1","host":"10.0.0.2"})"));
        // An empty string removes the key rather than storing an empty device.
        test::await(m_repo->setCastLastDevice(QString()));
        QCOMPARE(m_repo->castLastDevice(), std::nullopt);
        QVERIFY(!iniBytes().contains("cast_last_device"));
    }

    void themeJsonSurvivesAReopen()
    {
        // Quotes, ';', '=' and '#' check that the INI file keeps the text as is; ';' and '#' can
        // start a comment in INI files.
        const QString palette = QStringLiteral(
            "{\"primary\": \"#ff00aa\", \"list\": [1, 2], \"quote\": \"a\\\"b; c=d\"}");
        test::await(m_repo->setThemeJson(palette));
        QCOMPARE(m_repo->themeJson(), palette);
        QCOMPARE(reopen().themeJson(), palette);
    }
};

CALYRA_TEST_GUILESS_MAIN(SettingsRepositoryTest)
#include "tst_settings_repository.moc"
