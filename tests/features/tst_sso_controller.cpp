/*
 * Drives the SSO sign-in controller against a fake HTTP server, with a browser launcher that
 * records each address it is given instead of opening it. Each test builds a SignIn fixture,
 * scripts the answers of the start and status endpoints, calls start() and then checks the phase
 * name, error text, pending state value and opened addresses. Later tests add a LoginController
 * and Router to cover changing the server, showing its address and going back from the login
 * screen. init scales the clock to 0.01 so polling and retry pauses pass quickly, cleanup restores
 * it, and a few tests reset it to run at the real pace.
 */
#include "core/navigation/router.h"
#include "core/utils/clock.h"
#include "features/auth/login_controller.h"
#include "features/auth/sso_controller.h"
#include "features/bootstrap/bootstrap_provider.h"
#include "support/api_harness.h"
#include "support/await.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

using namespace calyra;
using namespace calyra::test;

namespace {

// The start call returns the address for the browser, and the status call is then polled with the
// same state value until it carries tokens.
const QString kStart = QStringLiteral("/api/calyra/apps/v2/sso/start");
const QString kStatus = QStringLiteral("/api/calyra/apps/v2/sso/status");

// JSON written with single quotes, which keeps the tables readable.
QJsonObject object(const char *text)
{
    // Every single quote becomes a double quote before parsing, so the text cannot hold a literal
    // quote; text that fails to parse gives an empty object.
    return QJsonDocument::fromJson(QByteArray(text).replace('\'', '"')).object();
}

FakeResponse tokens(const char *text)
{
    // Wrapped in the same success envelope as other answers, so the status poll reads the tokens
    // from the envelope's data.
    return FakeResponse::envelope(object(text));
}

// The services of a sign-in against the fake server, with a browser that records what it opens.
struct SignIn
{
    // Declared before sso, so it is built first and the references sso takes into it already point
    // at live objects.
    ApiHarness api;
    SsoController sso{*api.clients, api.repo(), *api.session};
    QStringList opened;
    // Read at each launch rather than at construction, so a test can set it after building the
    // fixture.
    bool launcherThrows = false;

    SignIn()
    {
        // The lambda captures this, so the launcher refers to this SignIn object for as long as
        // the controller holds it.
        sso.setBrowserLauncher([this](const QUrl &url) {
            if (launcherThrows)
                throw std::runtime_error("no browser");
            opened.append(url.toString());
            // Returning true reports a successful open; throwing is the only failure path the
            // tests exercise ("browser fails").
            return true;
        });
    }

    // The tests compare against the names idle, connecting, waiting, done and error.
    [[nodiscard]] QString phase() const { return sso.phaseName(); }
};

} // namespace

class SsoControllerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // With a scale of 0.01, a 30 s client time-out lasts 300 ms of real time, as the comment in
    // expiresAfterSixtyPolls relies on.
    void init() { Clock::setScale(0.01); }
    void cleanup() { Clock::reset(); }

    void cleanupTestCase()
    {
        // A status call of the last tests may still be in the retry interceptor's pauses (two
        // at most, 0.75 s in all): they run out here, or their frames outlive the run.
        QTest::qWait(1000);
    }

    // An empty expected address means the start must fail. The rows show that authorize_url wins
    // over url even when it is empty, that a null authorize_url falls back to url, and that a
    // non-web scheme, an unparsable address, a server 500 and a throwing launcher all end in the
    // error phase.
    void startsFromTheServersAddress_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("launcherThrows");
        QTest::addColumn<QString>("opened");
        const QByteArray failed;
        QTest::newRow("authorize_url") << QByteArray("{'authorize_url':'https://sso.example/a?s=1'}") << false
                                       << "https://sso.example/a?s=1";
        QTest::newRow("only url") << QByteArray("{'url':'https://sso.example/u'}") << false << "https://sso.example/u";
        QTest::newRow("null authorize_url, url")
            << QByteArray("{'authorize_url':null,'url':'http://sso.example/u'}") << false << "http://sso.example/u";
        QTest::newRow("empty authorize_url wins over url")
            << QByteArray("{'authorize_url':'','url':'https://sso.example/u'}") << false << "";
        QTest::newRow("no address") << QByteArray("{'other':1}") << false << "";
        QTest::newRow("not a web address") << QByteArray("{'url':'file:///etc/passwd'}") << false << "";
        QTest::newRow("unparsable") << QByteArray("{'url':'https://exa mple/%zz'}") << false << "";
        QTest::newRow("server failure") << QByteArray("500") << false << "";
        QTest::newRow("browser fails") << QByteArray("{'url':'https://sso.example/u'}") << true << "";
    }

    void startsFromTheServersAddress()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, launcherThrows);
        QFETCH(QString, opened);
        SignIn s;
        s.launcherThrows = launcherThrows;
        // The "500" row is a marker that selects a bare status 500 in place of an envelope.
        if (answer == "500")
            s.api.server.on("GET", kStart, FakeResponse::status(500));
        else
            s.api.server.on("GET", kStart, FakeResponse::envelope(object(answer.constData())));
        // An empty status answer carries no tokens, which keeps the flow waiting after a
        // successful start.
        s.api.server.on("GET", kStatus, FakeResponse::envelope(QJsonObject()));

        await(s.sso.start());

        const RecordedRequest request = s.api.server.requests("GET", kStart).constFirst();
        // The state sent to start must be 48 lowercase hexadecimal characters; the request must
        // name the windows platform and carry no Authorization header.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{48}$"))
                    .match(request.query.queryItemValue(QStringLiteral("state")))
                    .hasMatch());
        QCOMPARE(request.query.queryItemValue(QStringLiteral("platform")), QStringLiteral("windows"));
        QVERIFY(!request.hasHeader("Authorization"));
        if (opened.isEmpty()) {
            QCOMPARE(s.phase(), QStringLiteral("error"));
            QCOMPARE(s.sso.errorText(), QStringLiteral("Impossible de démarrer le SSO."));
            QVERIFY(s.opened.isEmpty());
            // Even when start fails, the generated state value stays pending.
            QVERIFY(s.sso.pendingState());
        } else {
            QCOMPARE(s.phase(), QStringLiteral("waiting"));
            QCOMPARE(s.opened, QStringList{opened});
            // Polling begins only after start returns, hence the retrying check; the first status
            // call must repeat the state value that start sent.
            QTRY_VERIFY(s.api.server.count("GET", kStatus) > 0);
            QCOMPARE(s.api.server.requests("GET", kStatus).constFirst().query.queryItemValue(QStringLiteral("state")),
                     request.query.queryItemValue(QStringLiteral("state")));
        }
    }

    // Status answers are empty, then 500, then tokens. The 500 must not stop polling, and the
    // tokens must finish the sign-in.
    void pollsUntilTheTokensArriveThenSignsIn()
    {
        SignIn s;
        // Stored old tokens, an invalidated token and requireLogin reproduce a login screen shown
        // over an earlier session.
        s.api.settings.signIn(QStringLiteral("old"), QStringLiteral("old-refresh"));
        s.api.session->invalidateAuthToken();
        s.api.session->setRequireLogin(true);
        s.api.server.on("GET", kStart, FakeResponse::envelope(object("{'url':'https://sso.example/u'}")));
        s.api.server.onSequence("GET", kStatus,
                                {FakeResponse::envelope(QJsonObject()), FakeResponse::status(500),
                                 tokens("{'access_token':'new','expires_in':600}")});
        // The spies exist before start, so each count covers only this flow: one client rebuild,
        // one token change and one new session.
        QSignalSpy clientRebuilt(s.api.clients.get(), &HttpClientProvider::invalidated);
        QSignalSpy tokenChanged(s.api.session.get(), &SessionState::authTokenChanged);
        QSignalSpy began(s.api.session.get(), &SessionState::sessionBegan);

        await(s.sso.start());
        QTRY_COMPARE(s.phase(), QStringLiteral("done"));

        // The third answer carries the tokens (a slow one may overlap a fourth tick).
        QVERIFY(s.api.server.count("GET", kStatus) >= 3);
        QCOMPARE(s.api.repo().authToken(), QStringLiteral("new"));
        // The stored refresh token "old-refresh" must be removed, since the answer carries only an
        // access token.
        QVERIFY(!s.api.repo().refreshToken()); // no refresh token in the answer: removed
        QVERIFY(!s.api.session->requireLogin());
        QCOMPARE(clientRebuilt.size(), 1);
        QCOMPARE(tokenChanged.size(), 1);
        QCOMPARE(began.size(), 1); // a new session, although a token was stored before
        QVERIFY(!s.sso.pendingState());
        QVERIFY(s.sso.errorText().isEmpty());
    }

    // Status never carries tokens, so after maxPolls calls the flow ends with the expiry message;
    // the 20 s time-out is real time.
    void expiresAfterSixtyPolls()
    {
        SignIn s;
        s.api.server.on("GET", kStart, FakeResponse::envelope(object("{'url':'https://sso.example/u'}")));
        s.api.server.on("GET", kStatus, FakeResponse::envelope(QJsonObject()));

        await(s.sso.start());
        QTRY_COMPARE_WITH_TIMEOUT(s.phase(), QStringLiteral("error"), 20000);
        QCOMPARE(s.sso.errorText(), QStringLiteral("SSO expiré, réessaie."));
        // Sixty status calls, then no more. With the clock scaled, the client's 30 s receive
        // time-out is 300 ms: a call slower than that (seen under AddressSanitizer) goes out
        // again through the retry interceptor, and the server counts both.
        QTRY_VERIFY(s.api.server.count("GET", kStatus) >= SsoController::maxPolls);
        const int calls = s.api.server.count("GET", kStatus);
        // The upper bound allows for a few calls repeated by the retry interceptor; the message
        // shows the actual count on failure.
        QVERIFY2(calls <= SsoController::maxPolls + 3, qPrintable(QString::number(calls)));
        // Three poll intervals, converted to real milliseconds, with no new status call show that
        // polling has stopped.
        QTest::qWait(Clock::realMs(SsoController::pollInterval * 3));
        QCOMPARE(s.api.server.count("GET", kStatus), calls);
        // The state value is kept after expiry, and a new start must replace it.
        QVERIFY(s.sso.pendingState());

        // The button works again, with a new state value.
        const QString previous = *s.sso.pendingState();
        await(s.sso.start());
        QCOMPARE(s.phase(), QStringLiteral("waiting"));
        QVERIFY(*s.sso.pendingState() != previous);
    }

    void startIsIgnoredWhileAFlowRuns()
    {
        // The real pace keeps the 100 ms delayed start answer pending long enough to observe the
        // connecting phase.
        Clock::reset();
        SignIn s;
        s.api.server.on("GET", kStart,
                        FakeResponse::envelope(object("{'url':'https://sso.example/u'}")).withDelay(100));
        s.api.server.on("GET", kStatus, FakeResponse::envelope(QJsonObject()));

        // The task is held unawaited so that a second start can arrive while the first is still
        // connecting.
        auto first = s.sso.start();
        QCOMPARE(s.phase(), QStringLiteral("connecting"));
        await(s.sso.start()); // connecting: ignored at once
        await(std::move(first));
        await(s.sso.start()); // waiting: ignored
        // Neither the start issued while connecting nor the one issued while waiting sends a
        // request or opens a browser.
        QCOMPARE(s.api.server.count("GET", kStart), 1);
        QCOMPARE(s.opened.size(), 1);
    }

    // At the real pace (the client's time-outs scale with the clock too): ticks 2 s apart, far from
    // the delayed answer.
    void resetStopsPollingButAStatusCallUnderWayStillSignsIn()
    {
        // The status answer is delayed 500 ms, so the reset lands while that call is still under
        // way.
        Clock::reset();
        SignIn s;
        s.api.server.on("GET", kStart, FakeResponse::envelope(object("{'url':'https://sso.example/u'}")));
        s.api.server.on("GET", kStatus, tokens("{'access_token':'late','refresh_token':'r'}").withDelay(500));

        await(s.sso.start());
        QSignalSpy received(&s.api.server, &FakeServer::requestReceived);
        // Waiting for any request to reach the server guarantees that the status call has left
        // before reset is called.
        QVERIFY(received.wait());
        s.sso.reset();
        QCOMPARE(s.phase(), QStringLiteral("idle"));
        QVERIFY(!s.sso.pendingState());

        // The call already under way still signs in with "late", and exactly one status call shows
        // that reset stopped the polling.
        QTRY_COMPARE(s.phase(), QStringLiteral("done"));
        QCOMPARE(s.api.server.count("GET", kStatus), 1);
        QCOMPARE(s.api.repo().authToken(), QStringLiteral("late"));
    }

    void resetWhileConnectingAbandonsTheStart()
    {
        SignIn s;
        s.api.server.on("GET", kStart,
                        FakeResponse::envelope(object("{'url':'https://sso.example/u'}")).withDelay(100));
        // reset comes before the delayed start answer; once that answer arrives, the flow must
        // stay idle and open nothing.
        auto started = s.sso.start();
        s.sso.reset();
        await(std::move(started));
        QCOMPARE(s.phase(), QStringLiteral("idle"));
        QVERIFY(s.opened.isEmpty());
    }

    void stateValuesAreFreshAndHexadecimal()
    {
        // Two calls must give different 48-character hexadecimal values.
        const QString a = SsoController::generateState();
        const QString b = SsoController::generateState();
        QCOMPARE(a.size(), 48);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{48}$")).match(a).hasMatch());
        QVERIFY(a != b);
    }

    void savesAChangedServerOnly_data()
    {
        QTest::addColumn<bool>("changeServer");
        QTest::addColumn<QString>("text");
        // The rows show that an unticked box ignores the text, that blank text or the current
        // address (after trimming) changes nothing, and that a bare host is stored trimmed, with
        // the client's base address gaining an https scheme.
        QTest::addColumn<QString>("stored"); // empty: unchanged
        QTest::newRow("box not ticked") << false << "https://other.example"
                                        << "";
        QTest::newRow("blank") << true << "   "
                               << "";
        QTest::newRow("same apart from spaces") << true << " <current> "
                                                << "";
        QTest::newRow("host without scheme") << true << " music.example:8443 "
                                             << "music.example:8443";
    }

    void savesAChangedServerOnly()
    {
        QFETCH(bool, changeServer);
        QFETCH(QString, text);
        QFETCH(QString, stored);
        SignIn s;
        Router router(*s.api.session);
        LoginController login(s.api.repo(), *s.api.clients, s.sso, *s.api.session, router);
        const QString current = s.api.repo().serverUrl();
        // The placeholder becomes the current address, so that row matches it once the spaces are
        // trimmed.
        text.replace(QStringLiteral("<current>"), current);
        QSignalSpy clientRebuilt(s.api.clients.get(), &HttpClientProvider::invalidated);

        await(login.saveServerIfChanged(changeServer, text));

        QCOMPARE(s.api.repo().serverUrl(), stored.isEmpty() ? current : stored);
        // The clients are rebuilt exactly once when a new address is stored, and never otherwise.
        QCOMPARE(clientRebuilt.size(), stored.isEmpty() ? 0 : 1);
        if (!stored.isEmpty())
            QCOMPARE(s.api.client()->baseUrl(), QStringLiteral("https://") + stored);
    }

    // The usual case of a changed server: the old one is unreachable, its tokens are still
    // stored, and the listener types a new host and signs in there.
    void aNewServerGetsNoneOfTheOldSession()
    {
        SignIn s;
        // Old tokens are stored and a bootstrap is loaded from the old server before requireLogin
        // is set, as after the old server stopped answering.
        s.api.settings.signIn(QStringLiteral("old"), QStringLiteral("old-refresh"));
        s.api.session->invalidateAuthToken();
        const QString bootstrapPath = QStringLiteral("/api/calyra/apps/v2/bootstrap");
        s.api.server.on("GET", bootstrapPath, FakeResponse::envelope(QJsonObject()));
        BootstrapProvider bootstrap(*s.api.clients);
        QTRY_VERIFY(bootstrap.bootstrap().hasValue());
        s.api.session->setRequireLogin(true);

        FakeServer other;
        QVERIFY(other.listen());
        // The new server refuses the bootstrap with 401; the checks below show that this leads to
        // no refresh POST on either server.
        other.on("GET", bootstrapPath, FakeResponse::status(401));
        other.on("GET", kStart, FakeResponse::envelope(object("{'url':'https://sso.example/u'}")));
        Router router(*s.api.session);
        LoginController login(s.api.repo(), *s.api.clients, s.sso, *s.api.session, router);
        // The ticked box plus the new server's address switch servers before the SSO start is sent
        // there.
        await(login.startSso(true, other.baseUrl()));
        QCOMPARE(other.count("GET", kStart), 1);
        // Nothing is fetched from the new server before it is asked for...
        QCOMPARE(other.count("GET", bootstrapPath), 0);
        // ...and when it is, it goes without the old server's tokens.
        QTRY_VERIFY(!bootstrap.bootstrap().loading());
        QCOMPARE(other.count("GET", bootstrapPath), 1);
        // No request of any kind reaches the new server with an Authorization header.
        for (const RecordedRequest &request : other.requests())
            QVERIFY2(!request.hasHeader("Authorization"), qPrintable(request.path));
        QCOMPARE(other.count("POST", QStringLiteral("/api/auth/refresh")), 0);
        QCOMPARE(s.api.server.count("POST", QStringLiteral("/api/auth/refresh")), 0);
    }

    void displaysTheServer_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("shown");
        // Text is trimmed but otherwise shown as typed, scheme and slash included; empty text
        // shows the default server's host.
        QTest::newRow("trimmed") << "  music.example  "
                                 << "music.example";
        QTest::newRow("as typed") << "http://127.0.0.1:8080/"
                                  << "http://127.0.0.1:8080/";
        QTest::newRow("empty: default host") << "" << QUrl(LoginController::defaultServerUrl()).host();
    }

    void displaysTheServer()
    {
        QFETCH(QString, url);
        QFETCH(QString, shown);
        // Guards that the default host is never empty, so the empty row compares against a real
        // value.
        QVERIFY(!shown.isEmpty());
        QCOMPARE(LoginController::displayUrl(url), shown);
    }

    void backStopsTheFlowAndLeavesForTheSplash()
    {
        SignIn s;
        s.api.server.on("GET", kStart, FakeResponse::envelope(object("{'url':'https://sso.example/u'}")));
        s.api.server.on("GET", kStatus, FakeResponse::envelope(QJsonObject()));
        s.api.settings.signIn(QStringLiteral("t"), QStringLiteral("r"));
        s.api.session->invalidateAuthToken();
        s.api.session->setRequireLogin(true);
        Router router(*s.api.session);
        LoginController login(s.api.repo(), *s.api.clients, s.sso, *s.api.session, router);
        // The router starts at /login because requireLogin was set before it was built.
        QCOMPARE(router.location(), QStringLiteral("/login"));
        await(s.sso.start());

        // back() must stop the waiting flow, clear requireLogin and send the router to "/".
        login.back();

        QCOMPARE(s.phase(), QStringLiteral("idle"));
        QVERIFY(!s.api.session->requireLogin());
        QCOMPARE(router.location(), QStringLiteral("/"));
    }
};

CALYRA_TEST_GUILESS_MAIN(SsoControllerTest)
#include "tst_sso_controller.moc"
