/*
 * Tests the settings page controller against real session, refresh, client, router and theme
 * services built over a throw-away settings store, with the update check, the download and the
 * file opener replaced by scripted lambdas. Each test builds a Fixture, which stores a server
 * address and a signed-in session before it creates the controller, then drives the controller and
 * checks stored values, emitted signals and the router location. A Gate signal holds a scripted
 * check or download suspended, so a test can observe the state while it is pending and then let it
 * end. The cleanup slot delivers posted events so that coroutines resumed by objects on their way
 * out finish before the next test.
 */
#include "core/api/http_client_provider.h"
#include "core/navigation/router.h"
#include "core/reactive/next_emission.h"
#include "core/session/auth_refresh_service.h"
#include "core/session/session_state.h"
#include "core/settings/settings_keys.h"
#include "core/theme/theme_mode_controller.h"
#include "core/update/update_check_exception.h"
#include "features/settings/settings_screen_controller.h"
#include "support/await.h"
#include "support/test_settings.h"

#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

using namespace calyra;
using namespace calyra::test;

namespace {

// The address each fixture stores before the controller is built; tests compare against it to see
// whether a save left the stored address in place.
const QString kServer = QStringLiteral("http://127.0.0.1:9");

// Holds a scripted check or download open until the test lets it end.
class Gate : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    // Tests emit this to let a check or download that is waiting on nextEmission continue.
    void release();
};

// Builds an update record from its fields; version, download address and notes stay empty unless
// given, which lets the data rows describe an offer without an address or a record without a
// version.
UpdateInfo record(bool available, std::optional<QString> version, std::optional<QString> downloadUrl = std::nullopt,
                  std::optional<QString> notes = std::nullopt)
{
    UpdateInfo info;
    info.available = available;
    info.version = std::move(version);
    info.downloadUrl = std::move(downloadUrl);
    info.releaseNotes = std::move(notes);
    return info;
}

// The services the page reaches, over a throw-away settings store, with a scripted update check
// and a download and launcher that the test watches.
struct Fixture
{
    // Members are initialized in declaration order, so settings exists before session, refresh and
    // the others whose arguments reach settings.repository. The download lambda records the offer
    // it was given, waits on the gate, then returns a fixed installer path; the opener records
    // each URL and reports success.
    Fixture()
        : session([this] { return settings.repository->authToken(); })
        , refresh(*settings.repository, [this] { session.invalidateAuthToken(); })
        , clients(*settings.repository, refresh, session)
        , router(session)
        , themeMode(*settings.repository)
        , updates(
              {},
              [this](UpdateInfo info, UpdateProgress) -> QCoro::Task<QString> {
                  downloaded << info;
                  co_await nextEmission(&gate, &Gate::release);
                  co_return QStringLiteral("/tmp/calyra_update1/Calyra Setup.exe");
              },
              [this](const QUrl &url) {
                  opened << url;
                  return true;
              })
    {
        // The address and tokens are stored and the session's cached token dropped, and queued
        // meta-calls are delivered, all before the controller is built, so it starts from a
        // signed-in session with this address.
        await(settings.repository->setServerUrl(kServer));
        settings.signIn(QStringLiteral("access"), QStringLiteral("refresh"));
        session.invalidateAuthToken();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        controller = std::make_unique<SettingsScreenController>(
            SettingsScreenController::Services{*settings.repository, clients, session, router, themeMode, updates,
                                               [this]() -> QCoro::Task<std::optional<UpdateInfo>> {
                                                   // Each call is counted, optionally waits on the
                                                   // gate, then throws checkFailure if one is set and
                                                   // otherwise returns checkAnswer; tests change these
                                                   // fields between calls to script successive checks.
                                                   ++checks;
                                                   if (holdCheck)
                                                       co_await nextEmission(&gate, &Gate::release);
                                                   if (checkFailure)
                                                       std::rethrow_exception(checkFailure);
                                                   co_return std::optional<UpdateInfo>(
                                                       checkAnswer); // a copy: QCoro 0.8 moves from lvalues
                                               }});
    }

    // Declared first so every service below can be built on it; members are destroyed in reverse
    // order, so the controller, declared last, goes first.
    TestSettings settings;
    SessionState session;
    AuthRefreshService refresh;
    HttpClientProvider clients;
    Router router;
    ThemeModeController themeMode;
    UpdatePromptController updates;
    Gate gate;
    // Script and record for the update lambdas: checks counts check calls, holdCheck makes a check
    // wait on the gate, a set checkFailure wins over checkAnswer, and downloaded and opened log
    // what the download and the opener received.
    int checks = 0;
    bool holdCheck = false;
    std::optional<UpdateInfo> checkAnswer;
    std::exception_ptr checkFailure;
    QList<UpdateInfo> downloaded;
    QList<QUrl> opened;
    // Built once the session is stored, as a page opened by a signed-in user.
    std::unique_ptr<SettingsScreenController> controller;
};

} // namespace

class SettingsScreenTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A fresh page offers the stored address, counts the user as signed in and has no check
    // result; versionTextOf joins version and build with a plus, and falls back to a text with an
    // ellipsis when the version is empty.
    void startsFromTheStoredAddressAndTheVersion()
    {
        Fixture f;
        QCOMPARE(f.controller->initialServerUrl(), kServer);
        QVERIFY(f.controller->signedIn());
        QVERIFY(!f.controller->hasUpdateInfo());
        QVERIFY(f.controller->versionText().startsWith(QStringLiteral("Version ")));
        QCOMPARE(SettingsScreenController::versionTextOf(QStringLiteral("1.2.0"), QStringLiteral("42")),
                 QStringLiteral("Version 1.2.0+42"));
        QCOMPARE(SettingsScreenController::versionTextOf(QString(), QStringLiteral("42")), QStringLiteral("Version…"));
    }

    // Each row saves its texts in order. Empty or blank text stores nothing and sends nothing; any
    // other text is trimmed and saved even when it equals the stored address, so two saves of
    // kServer give two rebuilds. Messages follow the saves only while the page is shown.
    void savesTheTrimmedAddressEveryTime_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("saves"); // client rebuilds and messages
        QTest::newRow("empty") << QStringList{QString()} << true << kServer << 0;
        QTest::newRow("blank") << QStringList{QStringLiteral("  \t ")} << true << kServer << 0;
        QTest::newRow("trimmed") << QStringList{QStringLiteral("  http://127.0.0.1:7  ")} << true
                                 << QStringLiteral("http://127.0.0.1:7") << 1;
        QTest::newRow("same address twice") << QStringList{kServer, kServer} << true << kServer << 2;
        QTest::newRow("page no longer shown")
            << QStringList{QStringLiteral("http://127.0.0.1:7")} << false << QStringLiteral("http://127.0.0.1:7") << 1;
    }
    // The address is checked both through the repository and under its raw store key, and each
    // message must carry the fixed text with 4000 as its second argument.
    void savesTheTrimmedAddressEveryTime()
    {
        QFETCH(QStringList, texts);
        QFETCH(bool, shown);
        QFETCH(QString, stored);
        QFETCH(int, saves);
        Fixture f;
        f.controller->setShown(shown);
        QSignalSpy rebuilds(&f.clients, &HttpClientProvider::invalidated);
        QSignalSpy messages(f.controller.get(), &SettingsScreenController::messageRequested);
        for (const QString &text : texts)
            await(f.controller->saveServerUrl(text));
        QCOMPARE(f.settings.repository->serverUrl(), stored);
        QCOMPARE(f.settings.store->getString(keys::serverUrl), std::optional<QString>(stored));
        QCOMPARE(rebuilds.count(), saves);
        QCOMPARE(messages.count(), shown ? saves : 0);
        for (const auto &message : messages) {
            QCOMPARE(message.at(0).toString(), QStringLiteral("Serveur Orvane mis à jour."));
            QCOMPARE(message.at(1).toInt(), 4000);
        }
    }

    // Rows pair a scripted answer or failure with what the page shows. A missing version leaves
    // the latest-version text empty, an offer can be downloaded only with a download address, a
    // store failure shows the exception's own message, any other exception a fixed text, and no
    // record without failure shows nothing.
    void showsTheCheckResult_data()
    {
        QTest::addColumn<std::optional<UpdateInfo>>("answer");
        QTest::addColumn<QString>("failure"); // "store", "other" or empty
        QTest::addColumn<bool>("hasInfo");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("latest");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<bool>("canDownload");
        QTest::addColumn<QString>("error");
        const QString url = QStringLiteral("http://127.0.0.1:9/f.exe");
        const std::optional<UpdateInfo> none;
        QTest::newRow("no record") << none << QString() << false << QString() << QString() << QString() << false
                                   << QString();
        QTest::newRow("up to date") << std::optional(record(false, QStringLiteral("2.0.0"))) << QString() << true
                                    << QStringLiteral("Calyra est à jour") << QStringLiteral("Dernière version : 2.0.0")
                                    << QString() << false << QString();
        QTest::newRow("up to date, nothing else")
            << std::optional(record(false, std::nullopt)) << QString() << true << QStringLiteral("Calyra est à jour")
            << QString() << QString() << false << QString();
        QTest::newRow("offered") << std::optional(
            record(true, QStringLiteral("2.1.0"), url, QStringLiteral("Corrections")))
                                 << QString() << true << QStringLiteral("Mise à jour disponible")
                                 << QStringLiteral("Dernière version : 2.1.0") << QStringLiteral("Corrections") << true
                                 << QString();
        QTest::newRow("offered without an address")
            << std::optional(record(true, QStringLiteral("2.1.0"))) << QString() << true
            << QStringLiteral("Mise à jour disponible") << QStringLiteral("Dernière version : 2.1.0") << QString()
            << false << QString();
        QTest::newRow("store failure") << none << QStringLiteral("store") << false << QString() << QString()
                                       << QString() << false << QStringLiteral("Calyra est introuvable dans le Store.");
        QTest::newRow("any other failure")
            << none << QStringLiteral("other") << false << QString() << QString() << QString() << false
            << QStringLiteral("Impossible de vérifier les mises à jour.");
    }
    // The check is held on the gate so the checking flag can be seen true while the single call is
    // pending, then false once the gate is released and the task awaited.
    void showsTheCheckResult()
    {
        QFETCH(std::optional<UpdateInfo>, answer);
        QFETCH(QString, failure);
        QFETCH(bool, hasInfo);
        QFETCH(QString, title);
        QFETCH(QString, latest);
        QFETCH(QString, notes);
        QFETCH(bool, canDownload);
        QFETCH(QString, error);
        Fixture f;
        f.checkAnswer = answer;
        // The exception carries the row's expected error text, so the row checks that this text is
        // passed through unchanged as updateError.
        if (failure == QLatin1String("store"))
            f.checkFailure = std::make_exception_ptr(UpdateCheckException(error, QStringLiteral("not_found")));
        else if (failure == QLatin1String("other"))
            f.checkFailure = std::make_exception_ptr(std::runtime_error("disk full"));
        f.holdCheck = true;

        auto checking = f.controller->checkUpdate();
        QVERIFY(f.controller->checkingUpdate());
        QCOMPARE(f.checks, 1);
        Q_EMIT f.gate.release();
        await(std::move(checking));

        QVERIFY(!f.controller->checkingUpdate());
        QCOMPARE(f.controller->hasUpdateInfo(), hasInfo);
        QCOMPARE(f.controller->updateTitle(), title);
        QCOMPARE(f.controller->latestVersionText(), latest);
        QCOMPARE(f.controller->releaseNotes(), notes);
        QCOMPARE(f.controller->canDownload(), canDownload);
        QCOMPARE(f.controller->updateError(), error);
    }

    // Three checks in a row: an offer, then a failure that keeps the offer and adds its error
    // text, then an empty answer held on the gate. The error must clear as soon as the third check
    // starts, and the empty answer must then hide the earlier offer.
    void aNewCheckClearsTheErrorAndNoRecordHidesTheLastOne()
    {
        Fixture f;
        f.checkAnswer = record(true, QStringLiteral("2.1.0"), QStringLiteral("http://127.0.0.1:9/f.exe"));
        await(f.controller->checkUpdate());
        QVERIFY(f.controller->canDownload());

        // A failure leaves the last record and adds its text.
        f.checkFailure = std::make_exception_ptr(std::runtime_error("down"));
        await(f.controller->checkUpdate());
        QVERIFY(f.controller->hasUpdateInfo());
        QCOMPARE(f.controller->updateError(), QStringLiteral("Impossible de vérifier les mises à jour."));

        f.checkFailure = nullptr;
        f.checkAnswer.reset();
        f.holdCheck = true;
        auto checking = f.controller->checkUpdate();
        QCOMPARE(f.controller->updateError(), QString());
        Q_EMIT f.gate.release();
        await(std::move(checking));
        QVERIFY(!f.controller->hasUpdateInfo());
        QVERIFY(!f.controller->canDownload());
    }

    // A second page on the same services is deleted while its check waits on the gate; the gate is
    // then released, and the test only requires that awaiting the check returns after the page is
    // gone.
    void aCheckOutlivedByItsPageEndsQuietly()
    {
        Fixture f;
        f.holdCheck = true;
        auto *page = new SettingsScreenController({*f.settings.repository, f.clients, f.session, f.router, f.themeMode,
                                                   f.updates, [&f]() -> QCoro::Task<std::optional<UpdateInfo>> {
                                                       co_await nextEmission(&f.gate, &Gate::release);
                                                       co_return record(false, std::nullopt);
                                                   }});
        auto checking = page->checkUpdate();
        delete page;
        Q_EMIT f.gate.release();
        await(std::move(checking));
    }

    void downloadOpensTheFileOnlyWhileThePageIsShown_data()
    {
        QTest::addColumn<bool>("shownAtTheEnd");
        QTest::newRow("shown") << true;
        QTest::newRow("left meanwhile") << false;
    }
    // The download is held on the gate so downloadOpen can be seen true and the offer passed to
    // the lambda checked. The shown state is set before release, and the installer path is opened
    // as a local-file URL only when the page is still shown as the download ends.
    void downloadOpensTheFileOnlyWhileThePageIsShown()
    {
        QFETCH(bool, shownAtTheEnd);
        Fixture f;
        const UpdateInfo offered = record(true, QStringLiteral("2.1.0"), QStringLiteral("http://127.0.0.1:9/f.exe"));
        f.checkAnswer = offered;
        await(f.controller->checkUpdate());

        auto downloading = f.controller->download();
        QVERIFY(f.updates.downloadOpen());
        QCOMPARE(f.downloaded, QList<UpdateInfo>{offered});
        f.controller->setShown(shownAtTheEnd);
        Q_EMIT f.gate.release();
        await(std::move(downloading));

        QVERIFY(!f.updates.downloadOpen());
        const QList<QUrl> expected{QUrl::fromLocalFile(QStringLiteral("/tmp/calyra_update1/Calyra Setup.exe"))};
        QCOMPARE(f.opened, shownAtTheEnd ? expected : QList<QUrl>());
    }

    // An offer without a download address: download returns without calling the download lambda
    // and leaves the download state closed.
    void downloadNeedsAnOfferWithAnAddress()
    {
        Fixture f;
        f.checkAnswer = record(true, QStringLiteral("2.1.0"));
        await(f.controller->checkUpdate());
        await(f.controller->download());
        QVERIFY(f.downloaded.isEmpty());
        QVERIFY(!f.updates.downloadOpen());
    }

    // Logout must remove only the token keys, rebuild the clients once, signal signedInChanged
    // once, require login and route to the login screen, while the server address, the other
    // stored session id and the theme mode stay.
    void logoutRemovesTheSessionOnlyAndShowsTheLoginScreen()
    {
        Fixture f;
        await(f.settings.repository->setTesselSessionId(QStringLiteral("tessel-1")));
        await(f.themeMode.setMode(ThemeMode::Light));
        f.router.go(QStringLiteral("/settings"));
        QCOMPARE(f.router.location(), QStringLiteral("/settings"));
        QSignalSpy rebuilds(&f.clients, &HttpClientProvider::invalidated);
        QSignalSpy signedIn(f.controller.get(), &SettingsScreenController::signedInChanged);

        await(f.controller->logout());

        // A key passes only if it reads back empty both as a string and as an int.
        for (const auto key : {keys::authToken, keys::refreshToken, keys::tokenExpiresAt, keys::tokenOrigin})
            QVERIFY2(!f.settings.store->getString(key) && !f.settings.store->getInt(key), key.data());
        QCOMPARE(rebuilds.count(), 1);
        QCOMPARE(signedIn.count(), 1);
        QVERIFY(!f.controller->signedIn());
        QVERIFY(f.session.requireLogin());
        QCOMPARE(f.router.location(), QStringLiteral("/login"));
        // The restart the sign-out queued lands on the same screen.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QCOMPARE(f.router.location(), QStringLiteral("/login"));
        // Everything else stays.
        QCOMPARE(f.settings.repository->serverUrl(), kServer);
        QCOMPARE(f.settings.repository->tesselSessionId(), std::optional<QString>(QStringLiteral("tessel-1")));
        QCOMPARE(f.settings.repository->themeMode(), ThemeMode::Light);
    }

    // With the stored session cleared and the cached token dropped, the page reports signed out,
    // and signIn routes to the login screen.
    void signInGoesToTheLoginScreen()
    {
        Fixture f;
        await(f.settings.repository->clearAuthSession());
        f.session.invalidateAuthToken();
        QVERIFY(!f.controller->signedIn());
        f.controller->signIn();
        QCOMPARE(f.router.location(), QStringLiteral("/login"));
    }

    void cleanup()
    {
        // Coroutines that the last objects settled on their way out resume from the event loop;
        // let them end here, as the app's loop would, rather than be left suspended at exit.
        QCoreApplication::sendPostedEvents();
    }

    // Choosing the mode already in force still writes it: after the stored key is removed,
    // choosing system again stores it, while themeModeChanged stays at one because the mode did
    // not change. The write is not awaited, so QTRY_VERIFY polls until it lands.
    void choosingAModeStoresItEvenWhenInForce()
    {
        Fixture f;
        QSignalSpy modes(f.controller.get(), &SettingsScreenController::themeModeChanged);
        f.controller->chooseThemeMode(QStringLiteral("system"));
        QCOMPARE(f.controller->themeMode(), QStringLiteral("system"));
        QCOMPARE(modes.count(), 1);
        await(f.settings.store->remove(keys::themeMode));
        f.controller->chooseThemeMode(QStringLiteral("system"));
        QTRY_VERIFY(f.settings.store->getString(keys::themeMode).has_value());
        QCOMPARE(f.settings.repository->themeMode(), ThemeMode::System);
        QCOMPARE(modes.count(), 1);
    }
};

CALYRA_TEST_MAIN(SettingsScreenTest)
#include "tst_settings_screen.moc"
