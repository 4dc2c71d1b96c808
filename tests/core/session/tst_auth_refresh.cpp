/*
 * Tests the token refresh path: parsing token answers, normalizing the server address, deciding
 * when to exchange a refresh token, storing the answered pair, turning failures into results,
 * sharing concurrent exchanges, expiring a session, and keeping it alive. ApiHarness supplies a
 * fake server, the settings store, the SessionState and the AuthRefreshService. A test stores a
 * session with settings.signIn and lets the SessionState see it through invalidateAuthToken. It
 * then checks requests recorded by the fake server along with what the repo and session hold
 * afterwards.
 */
#include "core/session/auth_refresh_service.h"
#include "core/session/auth_session_tokens.h"
#include "core/session/session_keep_alive.h"
#include "core/utils/clock.h"
#include "support/api_harness.h"
#include "support/await.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <limits>

using namespace calyra;
using namespace calyra::test;
using namespace std::chrono_literals;

namespace {

const QString kRefresh = QStringLiteral("/api/auth/refresh");

// Rounds to the nearest second by adding 500 ms before dividing: 3,599,600 ms left gives 3,600,100
// / 1000 = 3600. It expects when to hold a value.
qint64 secondsUntil(const std::optional<QDateTime> &when)
{
    return (when->toMSecsSinceEpoch() - Clock::nowMs() + 500) / 1000;
}

} // namespace

class AuthRefreshTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test function, so a Clock change such as the scale set in
    // keepAliveRetriesWhileUnreachable does not carry over into the next test.
    void cleanup() { Clock::reset(); }

    // expires_in may be a number or numeric text, and fractions are truncated. Zero, negative or
    // unparsable values fall back to 900. Numbers too large for qint64 are clamped to its maximum,
    // while text that is out of range, NaN or in exponent form gives 900.
    void readsTokenAnswers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QString>("refresh");
        QTest::addColumn<qint64>("expiresIn");
        QTest::newRow("full") << QByteArray(R"({"access_token":"a","refresh_token":"r","expires_in":60})") << true
                              << "r" << qint64(60);
        QTest::newRow("text lifetime") << QByteArray(R"({"access_token":"a","expires_in":"3600"})") << true << ""
                                       << qint64(3600);
        QTest::newRow("fraction truncated")
            << QByteArray(R"({"access_token":"a","expires_in":90.9})") << true << "" << qint64(90);
        QTest::newRow("zero lifetime") << QByteArray(R"({"access_token":"a","expires_in":0})") << true << ""
                                       << qint64(900);
        QTest::newRow("unparsable lifetime")
            << QByteArray(R"({"access_token":"a","expires_in":"abc"})") << true << "" << qint64(900);
        const qint64 longest = std::numeric_limits<qint64>::max();
        QTest::newRow("huge lifetime") << QByteArray(R"({"access_token":"a","expires_in":1e300})") << true << ""
                                       << longest;
        QTest::newRow("just past 2^63") << QByteArray(R"({"access_token":"a","expires_in":9223372036854775808})")
                                        << true << "" << longest;
        QTest::newRow("huge negative lifetime")
            << QByteArray(R"({"access_token":"a","expires_in":-1e300})") << true << "" << qint64(900);
        QTest::newRow("largest integer") << QByteArray(R"({"access_token":"a","expires_in":9223372036854775807})")
                                         << true << "" << longest;
        QTest::newRow("text beyond 64 bits")
            << QByteArray(R"({"access_token":"a","expires_in":"99999999999999999999"})") << true << "" << qint64(900);
        QTest::newRow("text NaN") << QByteArray(R"({"access_token":"a","expires_in":"NaN"})") << true << ""
                                  << qint64(900);
        QTest::newRow("text 1e300") << QByteArray(R"({"access_token":"a","expires_in":"1e300"})") << true << ""
                                    << qint64(900);
        QTest::newRow("no lifetime, empty refresh")
            << QByteArray(R"({"access_token":" a ","refresh_token":""})") << true << "" << qint64(900);
        // Rejected rows expect 0, but that value is never compared because the test returns early.
        QTest::newRow("blank access token") << QByteArray(R"({"access_token":"  "})") << false << "" << qint64(0);
        QTest::newRow("numeric access token") << QByteArray(R"({"access_token":5})") << false << "" << qint64(0);
        // Tokens nested under "data" are not found; the access token must be at the top level.
        QTest::newRow("envelope") << QByteArray(R"({"ok":true,"data":{"access_token":"a"}})") << false << ""
                                  << qint64(0);
        QTest::newRow("not an object") << QByteArray(R"(["access_token"])") << false << "" << qint64(0);
    }
    void readsTokenAnswers()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, usable);
        QFETCH(QString, refresh);
        QFETCH(qint64, expiresIn);
        const auto tokens = AuthSessionTokens::fromJson(JsonValue::parse(json));
        QCOMPARE(tokens.has_value(), usable);
        if (!usable)
            return;
        // The access token only has to be non-blank after trimming, so " a " is accepted.
        QVERIFY(!tokens->accessToken.trimmed().isEmpty());
        // A missing and an empty refresh token both compare as "" through value_or.
        QCOMPARE(tokens->refreshToken.value_or(QString()), refresh);
        QCOMPARE(tokens->expiresIn, expiresIn);
    }

    void normalizesTheRefreshAddress_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("base");
        // Surrounding spaces and all trailing slashes are removed, and https is added when no
        // scheme is given.
        QTest::newRow("trailing slashes") << " http://h:1/// "
                                          << "http://h:1";
        QTest::newRow("no scheme") << "h.example/"
                                   << "https://h.example";
    }
    void normalizesTheRefreshAddress()
    {
        QFETCH(QString, stored);
        QFETCH(QString, base);
        QCOMPARE(normalizedBaseUrl(stored), base);
    }

    // Without a refresh token the result is invalid, even when forced. The rows with 600 s and 30
    // s show that the early-refresh margin lies between those two values, and a missing expiry
    // always triggers an exchange.
    void decidesWhetherToExchange_data()
    {
        QTest::addColumn<bool>("hasRefreshToken");
        QTest::addColumn<qint64>("expiresIn"); // < 0: no expiry stored
        QTest::addColumn<bool>("force");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("exchanges");
        QTest::newRow("no refresh token") << false << qint64(600) << false << int(AuthRefreshResult::invalid) << 0;
        QTest::newRow("no refresh token, forced")
            << false << qint64(600) << true << int(AuthRefreshResult::invalid) << 0;
        QTest::newRow("10 min left") << true << qint64(600) << false << int(AuthRefreshResult::stillValid) << 0;
        QTest::newRow("10 min left, forced") << true << qint64(600) << true << int(AuthRefreshResult::refreshed) << 1;
        QTest::newRow("30 s left") << true << qint64(30) << false << int(AuthRefreshResult::refreshed) << 1;
        QTest::newRow("no expiry stored") << true << qint64(-1) << false << int(AuthRefreshResult::refreshed) << 1;
    }
    void decidesWhetherToExchange()
    {
        QFETCH(bool, hasRefreshToken);
        QFETCH(qint64, expiresIn);
        QFETCH(bool, force);
        QFETCH(int, result);
        QFETCH(int, exchanges);
        ApiHarness h;
        h.answerRefreshWith(QStringLiteral("new"), QStringLiteral("r2"));
        // Lifetimes are clamped to at least 1 for signIn. The no-expiry row then removes the
        // stored expiry key.
        h.settings.signIn(QStringLiteral("old"), hasRefreshToken ? QStringLiteral("r1") : QString(),
                          std::max<qint64>(expiresIn, 1));
        if (expiresIn < 0)
            test::await(h.settings.store->remove(QStringLiteral("token_expires_at")));
        QCOMPARE(int(test::await(h.refreshService->refresh(force))), result);
        QCOMPARE(h.server.count("POST", kRefresh), exchanges);
        if (exchanges) {
            // The exchange sends a JSON body with the old refresh token and no Authorization
            // header. The new token must reach both the repo and the session.
            const RecordedRequest sent = h.server.lastRequest();
            QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
            QCOMPARE(sent.jsonBody().toObject().value(QStringLiteral("refresh_token")).toString(),
                     QStringLiteral("r1"));
            QVERIFY(!sent.hasHeader("Authorization"));
            QCOMPARE(h.repo().authToken(), QStringLiteral("new"));
            QCOMPARE(h.session->authToken(), QStringLiteral("new"));
        }
    }

    void storesTheAnsweredPair()
    {
        ApiHarness h;
        // The server address is stored with "//" at the end; a count of one on the exact path
        // shows the joined address has a single slash.
        test::await(h.repo().setServerUrl(h.server.baseUrl() + QStringLiteral("//")));
        h.settings.signIn(QStringLiteral("old"), QStringLiteral("r1"), 10);
        h.server.on("POST", kRefresh, FakeResponse::rawJson(R"({"access_token":"new","expires_in":"3600"})"));
        QCOMPARE(test::await(h.refreshService->refresh()), AuthRefreshResult::refreshed);
        QCOMPARE(h.server.count("POST", kRefresh), 1); // exactly one slash before api/auth/refresh
        // The answer has no refresh_token, so the stored r1 is kept.
        QCOMPARE(h.repo().refreshToken(), QStringLiteral("r1"));
        QCOMPARE(secondsUntil(h.repo().tokenExpiresAt()), 3600);
    }

    void foldsFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("fault");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("result");
        const auto none = int(FakeResponse::Fault::None);
        // Client errors, and 200 answers without a usable token, give invalid; server errors and
        // dropped connections give unavailable.
        QTest::newRow("400") << 400 << none << QByteArray() << int(AuthRefreshResult::invalid);
        QTest::newRow("401") << 401 << none << QByteArray() << int(AuthRefreshResult::invalid);
        QTest::newRow("500") << 500 << none << QByteArray() << int(AuthRefreshResult::unavailable);
        QTest::newRow("no connection") << 200 << int(FakeResponse::Fault::CloseWithoutAnswer) << QByteArray()
                                       << int(AuthRefreshResult::unavailable);
        QTest::newRow("blank token") << 200 << none << QByteArray(R"({"access_token":"  "})")
                                     << int(AuthRefreshResult::invalid);
        QTest::newRow("not JSON") << 200 << none << QByteArray("<html>") << int(AuthRefreshResult::invalid);
    }
    void foldsFailures()
    {
        QFETCH(int, status);
        QFETCH(int, fault);
        QFETCH(QByteArray, body);
        QFETCH(int, result);
        ApiHarness h;
        h.settings.signIn(QStringLiteral("old"), QStringLiteral("r1"), 10);
        h.server.on("POST", kRefresh, FakeResponse::rawJson(body, status).withFault(FakeResponse::Fault(fault)));
        QCOMPARE(int(test::await(h.refreshService->refresh())), result);
        QCOMPARE(h.repo().authToken(), QStringLiteral("old")); // only the callers end the session
    }

    void concurrentCallersShareOneExchange()
    {
        ApiHarness h;
        h.settings.signIn(QStringLiteral("old"), QStringLiteral("r1"), 600);
        h.answerRefreshWith(QStringLiteral("new"), QStringLiteral("r2"), 100);
        // Started before either one finishes. Alone, the unforced call would give stillValid with
        // 600 s left, but it joins the forced exchange and gets its result, and only one POST is
        // made.
        auto forced = h.refreshService->refresh(true);
        auto unforced = h.refreshService->refresh(false);
        QVERIFY(h.refreshService->refreshInFlight());
        QCOMPARE(test::await(std::move(forced)), AuthRefreshResult::refreshed);
        QCOMPARE(test::await(std::move(unforced)), AuthRefreshResult::refreshed);
        QCOMPARE(h.server.count("POST", kRefresh), 1);
        QVERIFY(!h.refreshService->refreshInFlight());
    }

    void expireSessionRemovesTokens()
    {
        ApiHarness h;
        h.settings.signIn(QStringLiteral("old"), QStringLiteral("r1"));
        // Brings the session up to date with the stored token before the spy starts, so the one
        // change counted is the expiry.
        h.session->invalidateAuthToken();
        QSignalSpy changed(h.session.get(), &SessionState::authTokenChanged);
        test::await(h.refreshService->expireSession());
        QVERIFY(!h.repo().authToken() && !h.repo().refreshToken() && !h.repo().tokenExpiresAt());
        QCOMPARE(changed.count(), 1);
        QVERIFY(!h.session->signedIn());
    }

    void keepAliveRefreshesAtOnceForAPastExpiry()
    {
        ApiHarness h;
        // Building the keep-alive is enough to trigger a refresh at once, and afterwards the timer
        // is set from the new expiry without another POST.
        h.settings.signIn(QStringLiteral("old"), QStringLiteral("r1"), 10); // inside the 45 s margin
        h.session->invalidateAuthToken();
        h.answerRefreshWith(QStringLiteral("new"), QStringLiteral("r2"));
        SessionKeepAlive keepAlive(h.repo(), *h.session, *h.refreshService);
        QTRY_COMPARE(h.server.count("POST", kRefresh), 1);
        QTRY_COMPARE(h.session->authToken(), QStringLiteral("new"));
        // The next refresh is scheduled from the new expiry.
        QVERIFY(keepAlive.timerActive());
        QCOMPARE(h.server.count("POST", kRefresh), 1);
    }

    void keepAliveRetriesWhileUnreachable()
    {
        Clock::setScale(0.002); // 30 s in 60 ms
        ApiHarness h;
        h.settings.signIn(QStringLiteral("old"), QStringLiteral("r1"), 10);
        h.session->invalidateAuthToken();
        // A 503 must lead to retries, with the old token kept and no login demanded.
        h.server.on("POST", kRefresh, FakeResponse::status(503));
        SessionKeepAlive keepAlive(h.repo(), *h.session, *h.refreshService);
        QTRY_VERIFY(h.server.count("POST", kRefresh) >= 3);
        QCOMPARE(h.repo().authToken(), QStringLiteral("old"));
        QVERIFY(!h.session->requireLogin());
        const auto log = h.server.requests("POST", kRefresh);
        // QTRY gives up within seconds of real time, so the 29,000 ms gap between requests can
        // only be measured on the scaled clock. This confirms the roughly 30 s retry interval,
        // with some slack for timers.
        QVERIFY(log[2].receivedAtMs - log[1].receivedAtMs >= 29'000);
    }

    void keepAliveEndsAnInvalidSession()
    {
        ApiHarness h;
        h.settings.signIn(QStringLiteral("old"), QStringLiteral("r1"), 10);
        h.session->invalidateAuthToken();
        // A 401 must end the session: the login flag is raised, the token is removed and the timer
        // stops.
        h.server.on("POST", kRefresh, FakeResponse::status(401));
        SessionKeepAlive keepAlive(h.repo(), *h.session, *h.refreshService);
        QTRY_VERIFY(h.session->requireLogin());
        QVERIFY(!h.repo().authToken());
        QVERIFY(!keepAlive.timerActive());
    }

    void keepAliveIdlesWithoutASession()
    {
        ApiHarness h;
        SessionKeepAlive keepAlive(h.repo(), *h.session, *h.refreshService);
        QVERIFY(!keepAlive.timerActive());
        h.settings.signIn(QStringLiteral("a"), QStringLiteral("r"), 3600);
        // The keep-alive only reacts once the session is told to re-read, so each store change is
        // followed by invalidateAuthToken.
        h.session->invalidateAuthToken();
        QVERIFY(keepAlive.timerActive());
        test::await(h.repo().clearAuthSession());
        h.session->invalidateAuthToken();
        QVERIFY(!keepAlive.timerActive());
    }
};

CALYRA_TEST_GUILESS_MAIN(AuthRefreshTest)
#include "tst_auth_refresh.moc"
