/*
 * Exercises the HTTP client through ApiHarness, which joins a client to a local fake server,
 * stored settings, a session and a refresh service. The tests check both what reaches the server
 * and what the caller gets back. They cover URL joining and base normalisation, unwrapping of the
 * app API's ok/data envelope, default and bearer headers, and repeats on transient statuses and
 * time-outs. They also cover token refresh on 401 and its failure modes, redirects, and server or
 * service changes while requests are still under way. Tests that wait on time-outs shrink the
 * clock with Clock::setScale, and cleanup restores it.
 */
#include "calyra/build_config.h"
#include "core/api/base_url.h"
#include "core/api/http_failure.h"
#include "core/utils/clock.h"
#include "support/api_harness.h"
#include "support/await.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace calyra;
using namespace calyra::test;
using namespace std::chrono_literals;

namespace {

// A route under the app API prefix; the envelope is unwrapped only below this prefix, as the
// "outside the app api" row shows.
const QString kTracks = QStringLiteral("/api/calyra/apps/v2/tracks");

// Awaits the task to its end and returns the HttpFailure it threw, or nullopt when it succeeded;
// any other exception type passes through.
std::optional<HttpFailure> failureOf(QCoro::Task<HttpResponse> task)
{
    try {
        test::await(std::move(task));
    } catch (const HttpFailure &failure) {
        return failure;
    }
    return std::nullopt;
}

// Reads through the optional and apiError() without checking either, so callers verify the failure
// first.
ApiException::Kind kindOf(const std::optional<HttpFailure> &failure)
{
    return failure->apiError()->kind();
}

} // namespace

class HttpClientTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test, so a scale set by one test never shortens the time-outs of the next.
    void cleanup() { Clock::reset(); }

    // A trailing base slash is not doubled, and a base folder is kept. A path that is already a
    // full http or https URL replaces the base and is left untouched, double slash included.
    void joinsUrls_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("url");
        QTest::newRow("plain") << "https://h"
                               << "/api/x"
                               << "https://h/api/x";
        QTest::newRow("base with trailing slash") << "https://h/"
                                                  << "/api/x"
                                                  << "https://h/api/x";
        QTest::newRow("base with folder") << "https://h/sub/"
                                          << "/api/x"
                                          << "https://h/sub/api/x";
        QTest::newRow("absolute http path") << "https://h"
                                            << "http://other/x"
                                            << "http://other/x";
        QTest::newRow("absolute https path") << "https://h"
                                             << "https://other//x"
                                             << "https://other//x";
    }
    void joinsUrls()
    {
        QFETCH(QString, base);
        QFETCH(QString, path);
        QFETCH(QString, url);
        QCOMPARE(joinUrl(base, path), url);
    }

    // Surrounding spaces are trimmed, a missing scheme becomes https, and an http base keeps its
    // scheme and trailing slash. A blank value falls back to the build's default server.
    void normalizesBaseAddress_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("base");
        QTest::newRow("no scheme") << " music.example:8443 "
                                   << "https://music.example:8443";
        QTest::newRow("http kept") << "http://h:1/"
                                   << "http://h:1/";
        QTest::newRow("empty") << "   " << QString::fromUtf8(build::defaultServerUrl);
    }
    void normalizesBaseAddress()
    {
        QFETCH(QString, stored);
        QFETCH(QString, base);
        QCOMPARE(normalizeBaseUrl(stored), base);
    }

    // An empty expected value marks a row that must fail. In the others, {"ok":true,"data":X}
    // yields X, ok true without data yields the whole body, and bodies outside the prefix or not
    // objects pass unchanged.
    void unwrapsEnvelopes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("expected"); // compact JSON of the caller's body; empty = failure
        QTest::addColumn<QString>("serverMessage");
        QTest::newRow("ok with data") << kTracks << QByteArray(R"({"ok":true,"data":[1,2]})") << QByteArray("[1,2]")
                                      << "";
        QTest::newRow("ok without data") << kTracks << QByteArray(R"({"ok":true,"n":1})")
                                         << QByteArray(R"({"ok":true,"n":1})") << "";
        QTest::newRow("ok with null data")
            << kTracks << QByteArray(R"({"ok":true,"data":null})") << QByteArray("null") << "";
        QTest::newRow("outside the app api")
            << "/api/other" << QByteArray(R"({"ok":false})") << QByteArray(R"({"ok":false})") << "";
        QTest::newRow("not an object") << kTracks << QByteArray("[true]") << QByteArray("[true]") << "";
        QTest::newRow("ok false, nothing else")
            << kTracks << QByteArray(R"({"ok":false})") << QByteArray() << "unknown_error";
        QTest::newRow("ok missing") << kTracks << QByteArray(R"({"data":1})") << QByteArray() << "unknown_error";
        QTest::newRow("ok not a bool") << kTracks << QByteArray(R"({"ok":"true","data":1})") << QByteArray()
                                       << "unknown_error";
        QTest::newRow("error given") << kTracks << QByteArray(R"({"ok":false,"error":"quota","feature":"tessel"})")
                                     << QByteArray() << "quota";
    }
    void unwrapsEnvelopes()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, expected);
        QFETCH(QString, serverMessage);
        ApiHarness h;
        h.server.on("GET", path, FakeResponse::rawJson(body));
        // Rows with an expected body take the success path and stop; the rest check the failure
        // built from the refused envelope.
        if (!expected.isEmpty()) {
            const HttpResponse response = test::await(h.client()->get(path));
            QCOMPARE(response.data.toJson(), expected);
            return;
        }
        const auto failure = failureOf(h.client()->get(path));
        QVERIFY(failure);
        // A refused envelope fails as BadResponse while keeping HTTP 200, unlike status-code
        // failures.
        QCOMPARE(failure->kind(), HttpFailure::Kind::BadResponse);
        QCOMPARE(failure->statusCode(), 200);
        const auto *server = dynamic_cast<const ServerException *>(failure->apiError().get());
        QVERIFY(server);
        QCOMPARE(server->message(), serverMessage);
        // Only the "quota" row sends a "feature" field. When the server gives no "error" field,
        // the message defaults to "unknown_error".
        QCOMPARE(server->feature().has_value(), serverMessage == QLatin1String("quota"));
        QCOMPARE(server->toString(), QStringLiteral("Server error: ") + serverMessage);
        // An envelope refusal is neither repeated nor treated as a reason to sign in again.
        QCOMPARE(h.server.count("GET", path), 1);
        QVERIFY(!h.session->requireLogin());
    }

    // With a stored token, every request carries the JSON Accept and Content-Type headers plus the
    // bearer token, and the body is the compact JSON of the object passed in.
    void sendsDefaultsAndBearerToken()
    {
        ApiHarness h;
        h.settings.signIn(QStringLiteral("tok"), QStringLiteral("ref"));
        h.server.on("POST", kTracks, FakeResponse::envelope(QJsonValue(1)));
        test::await(h.client()->post(kTracks, QJsonObject{{QStringLiteral("a"), 1}}));
        const RecordedRequest request = h.server.lastRequest();
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request.body, QByteArray(R"({"a":1})"));
    }

    // Before sign-in no Authorization header is sent. Once signed in, the sso route still goes
    // without one, and its 401 leads to neither a refresh nor a repeat.
    void authRoutesAndMissingTokenGoWithoutHeader()
    {
        ApiHarness h;
        h.server.on("GET", kTracks, FakeResponse::envelope(QJsonValue(1)));
        test::await(h.client()->get(kTracks));
        QVERIFY(!h.server.lastRequest().hasHeader("Authorization"));

        h.settings.signIn(QStringLiteral("tok"), QStringLiteral("ref"));
        const QString sso = QStringLiteral("/api/calyra/apps/v2/sso/status");
        h.server.on("GET", sso, FakeResponse::status(401));
        const auto failure = failureOf(h.client()->get(sso));
        QVERIFY(failure);
        QVERIFY(!h.server.lastRequest().hasHeader("Authorization"));
        QCOMPARE(kindOf(failure), ApiException::Kind::Unauthorized);
        QCOMPARE(h.server.count("POST", QStringLiteral("/api/auth/refresh")), 0);
        QCOMPARE(h.server.count("GET", sso), 1);
    }

    // Under a base folder, the same path becomes /sub/api/..., which no longer counts as an auth
    // route. So the bearer is sent, while the envelope is still unwrapped to 7.
    void baseWithFolderHidesAuthRoutesButKeepsEnvelope()
    {
        ApiHarness h;
        h.settings.signIn(QStringLiteral("tok"), QStringLiteral("ref"));
        test::await(h.repo().setServerUrl(h.server.baseUrl() + QStringLiteral("/sub/")));
        // Without invalidating, client() would keep using the client built for the previous
        // address.
        h.clients->invalidate();
        h.server.on("GET", QStringLiteral("/sub/api/calyra/apps/v2/sso/start"), FakeResponse::envelope(QJsonValue(7)));
        const HttpResponse response = test::await(h.client()->get(QStringLiteral("/api/calyra/apps/v2/sso/start")));
        QCOMPARE(response.data.toInt(), 7);
        QCOMPARE(h.server.lastRequest().header("Authorization"), QByteArray("Bearer tok"));
    }

    // A GET answered 503 each time is sent three times in all. The gaps must be at least 240 ms
    // and then 490 ms, so the wait grows between attempts. The final failure reads "Unknown error:
    // HTTP 503".
    void repeatsIdempotentRequestsOnTransientStatus()
    {
        ApiHarness h;
        h.server.on("GET", kTracks, FakeResponse::status(503));
        const auto failure = failureOf(h.client()->get(kTracks));
        QVERIFY(failure);
        QCOMPARE(kindOf(failure), ApiException::Kind::Unknown);
        QCOMPARE(failure->apiError()->toString(), QStringLiteral("Unknown error: HTTP 503"));
        const auto log = h.server.requests("GET", kTracks);
        QCOMPARE(log.size(), 3);
        QVERIFY(log[1].receivedAtMs - log[0].receivedAtMs >= 240);
        QVERIFY(log[2].receivedAtMs - log[1].receivedAtMs >= 490);
        QVERIFY(!h.session->requireLogin());
    }

    // A transient status followed by success resolves with the second answer after two requests.
    void repeatSuccessResolves()
    {
        ApiHarness h;
        h.server.onSequence("GET", kTracks, {FakeResponse::status(502), FakeResponse::envelope(QJsonValue(5))});
        QCOMPARE(test::await(h.client()->get(kTracks)).data.toInt(), 5);
        QCOMPARE(h.server.count("GET", kTracks), 2);
    }

    // Each row gives the method, the server fault, the number of requests the server must see and
    // the expected error kind. POST is sent once and GET up to three times. Silence or an
    // unfinished body is a time-out, while a connection closed mid-body is a plain network error.
    void timeoutsAndConnectionFailures_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<int>("kind");
        QTest::newRow("POST receive time-out")
            << QByteArray("POST") << int(FakeResponse::Fault::NoAnswer) << 1 << int(ApiException::Kind::NetworkTimeout);
        QTest::newRow("GET receive time-out")
            << QByteArray("GET") << int(FakeResponse::Fault::NoAnswer) << 3 << int(ApiException::Kind::NetworkTimeout);
        QTest::newRow("GET body never ends") << QByteArray("GET") << int(FakeResponse::Fault::NeverFinishBody) << 3
                                             << int(ApiException::Kind::NetworkTimeout);
        QTest::newRow("GET closed mid-body")
            << QByteArray("GET") << int(FakeResponse::Fault::CloseMidBody) << 3 << int(ApiException::Kind::Network);
        QTest::newRow("POST closed mid-body")
            << QByteArray("POST") << int(FakeResponse::Fault::CloseMidBody) << 1 << int(ApiException::Kind::Network);
    }
    void timeoutsAndConnectionFailures()
    {
        QFETCH(QByteArray, method);
        QFETCH(int, fault);
        QFETCH(int, attempts);
        QFETCH(int, kind);
        // 30 s receive time-out in 1.5 s; the 5 s connect time-out (250 ms) must not fire on a
        // loaded machine before the request reaches the server.
        Clock::setScale(0.05);
        ApiHarness h;
        h.server.on(method, kTracks, FakeResponse::envelope(QJsonArray{1, 2, 3}).withFault(FakeResponse::Fault(fault)));
        HttpRequest request = h.client()->newRequest(method, kTracks);
        const auto failure = failureOf(h.client()->fetch(request));
        QVERIFY(failure);
        QCOMPARE(int(kindOf(failure)), kind);
        // Polls rather than comparing once, so the server's count may settle after the failure
        // reaches the caller.
        QTRY_COMPARE(h.server.count(method, kTracks), attempts);
        // Unlike the 503 and 404 cases, network failures and time-outs do raise the require-login
        // flag.
        QVERIFY(h.session->requireLogin());
    }

    void connectionRefusedIsANetworkError()
    {
        ApiHarness h;
        // The server is destroyed at the end of the block, so its port is known but nothing
        // listens there, and connecting is refused.
        quint16 closedPort = 0;
        {
            FakeServer gone;
            QVERIFY(gone.listen());
            closedPort = gone.port();
        }
        test::await(h.repo().setServerUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort)));
        h.clients->invalidate();
        const auto failure = failureOf(h.client()->get(kTracks));
        QVERIFY(failure);
        QCOMPARE(failure->kind(), HttpFailure::Kind::ConnectionError);
        QCOMPARE(kindOf(failure), ApiException::Kind::Network);
        QVERIFY(h.session->requireLogin());
    }

    // No handler is registered for this route, so the fake server's 404 maps to NotFound without
    // touching login.
    void notFoundLeavesLoginAlone()
    {
        ApiHarness h;
        const auto failure = failureOf(h.client()->get(QStringLiteral("/api/calyra/apps/v2/nothing")));
        QVERIFY(failure);
        QCOMPARE(kindOf(failure), ApiException::Kind::NotFound);
        QCOMPARE(failure->apiError()->toString(), QStringLiteral("Resource not found"));
        QVERIFY(!h.session->requireLogin());
    }

    // Three requests start with the old token and each gets a 401. They share one refresh and are
    // each repeated with the new token, so 3 + 3 = 6 GETs and one POST, and both new tokens are
    // stored.
    void concurrent401sShareOneRefresh()
    {
        ApiHarness h;
        h.settings.signIn(QStringLiteral("old"), QStringLiteral("ref"));
        h.answerRefreshWith(QStringLiteral("new"), QStringLiteral("ref2"), 100);
        h.server.on("GET", kTracks, [](const RecordedRequest &r) {
            return r.header("Authorization") == "Bearer new" ? FakeResponse::envelope(QJsonValue(1))
                                                             : FakeResponse::status(401);
        });
        auto client = h.client();
        std::vector<QCoro::Task<HttpResponse>> tasks;
        for (int i = 0; i < 3; ++i)
            tasks.push_back(client->get(kTracks));
        for (auto &task : tasks)
            QCOMPARE(test::await(std::move(task)).data.toInt(), 1);
        QCOMPARE(h.server.count("POST", QStringLiteral("/api/auth/refresh")), 1);
        QCOMPARE(h.server.count("GET", kTracks), 6);
        QCOMPARE(h.repo().authToken(), QStringLiteral("new"));
        QCOMPARE(h.repo().refreshToken(), QStringLiteral("ref2"));
        QVERIFY(!h.session->requireLogin());
    }

    // The repeat after a successful refresh also gets 401. No second refresh follows, so there are
    // two GETs in all and the session must sign in again.
    void secondUnauthorizedIsNotRefreshedAgain()
    {
        ApiHarness h;
        h.settings.signIn(QStringLiteral("old"), QStringLiteral("ref"));
        h.answerRefreshWith(QStringLiteral("new"), QStringLiteral("ref2"));
        h.server.on("GET", kTracks, FakeResponse::status(401));
        const auto failure = failureOf(h.client()->get(kTracks));
        QVERIFY(failure);
        QCOMPARE(kindOf(failure), ApiException::Kind::Unauthorized);
        QCOMPARE(h.server.count("POST", QStringLiteral("/api/auth/refresh")), 1);
        QCOMPARE(h.server.count("GET", kTracks), 2);
        QVERIFY(h.session->requireLogin());
    }

    // A refresh answered with 400 clears the stored auth token, refresh token and expiry, and
    // raises the require-login flag.
    void refusedRefreshEndsTheSession()
    {
        ApiHarness h;
        h.settings.signIn(QStringLiteral("old"), QStringLiteral("ref"));
        h.server.on("POST", QStringLiteral("/api/auth/refresh"), FakeResponse::status(400));
        h.server.on("GET", kTracks, FakeResponse::status(401));
        const auto failure = failureOf(h.client()->get(kTracks));
        QVERIFY(failure);
        QCOMPARE(kindOf(failure), ApiException::Kind::Unauthorized);
        QVERIFY(!h.repo().authToken());
        QVERIFY(!h.repo().refreshToken());
        QVERIFY(!h.repo().tokenExpiresAt());
        QVERIFY(h.session->requireLogin());
        QCOMPARE(h.session->authToken(), std::nullopt);
    }

    // When the refresh cannot reach the server, the request fails as Unauthorized but is flagged
    // suppressLoginRedirect. The old token stays and no new login is required.
    void unreachableRefreshKeepsLoginAlone()
    {
        ApiHarness h;
        h.settings.signIn(QStringLiteral("old"), QStringLiteral("ref"));
        h.server.on("POST", QStringLiteral("/api/auth/refresh"),
                    FakeResponse::status(200).withFault(FakeResponse::Fault::CloseWithoutAnswer));
        h.server.on("GET", kTracks, FakeResponse::status(401));
        const auto failure = failureOf(h.client()->get(kTracks));
        QVERIFY(failure);
        QCOMPARE(kindOf(failure), ApiException::Kind::Unauthorized);
        QVERIFY(failure->request().flag(extra::suppressLoginRedirect));
        QVERIFY(!h.session->requireLogin());
        QCOMPARE(h.repo().authToken(), QStringLiteral("old"));
    }

    // Signed in with a token about to expire, the client refreshes before sending, so the only GET
    // already carries the new token.
    void refreshesBeforeSendingWhenTheTokenIsAboutToExpire()
    {
        ApiHarness h;
        h.settings.signIn(QStringLiteral("old"), QStringLiteral("ref"), 30);
        h.answerRefreshWith(QStringLiteral("new"), QStringLiteral("ref2"));
        h.server.on("GET", kTracks, FakeResponse::envelope(QJsonValue(1)));
        test::await(h.client()->get(kTracks));
        QCOMPARE(h.server.lastRequest().header("Authorization"), QByteArray("Bearer new"));
        QCOMPARE(h.server.count("POST", QStringLiteral("/api/auth/refresh")), 1);
    }

    // Requests still under way when the session's services go (the window closing) end with
    // their own failure: no repeat, no refresh, nothing read from what is gone.
    void requestsOutlivingTheSessionServicesEndCleanly_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("transient failure, repeated") << 503;
        QTest::newRow("unauthorized, refreshed") << 401;
    }
    // The request has reached the server before the client factory and refresh service are
    // released. Its late answer must still end it with that status, without a repeat or a refresh.
    void requestsOutlivingTheSessionServicesEndCleanly()
    {
        QFETCH(int, status);
        ApiHarness h;
        h.settings.signIn(QStringLiteral("tok"), QStringLiteral("ref"));
        h.answerRefreshWith(QStringLiteral("new"), QStringLiteral("ref2"));
        h.server.on("GET", kTracks, FakeResponse::status(status).withDelay(100));
        auto pending = h.client()->get(kTracks);
        // Waits until the server has the request, so the reset happens while it is still in
        // flight.
        QTRY_COMPARE(h.server.count("GET", kTracks), 1);
        h.clients.reset();
        h.refreshService.reset();

        const auto failure = failureOf(std::move(pending));
        QVERIFY(failure);
        QCOMPARE(failure->statusCode(), status);
        QCOMPARE(h.server.count("GET", kTracks), 1);
        QCOMPARE(h.server.count("POST", QStringLiteral("/api/auth/refresh")), 0);
    }

    // A redirect to another origin drops the bearer token, while a redirect within the same server
    // keeps it.
    void redirectsKeepTheTokenOnlyOnTheSameOrigin()
    {
        ApiHarness h;
        h.settings.signIn(QStringLiteral("tok"), QStringLiteral("ref"));
        FakeServer other;
        QVERIFY(other.listen());
        other.on("GET", QStringLiteral("/elsewhere"), FakeResponse::json(QJsonValue(2)));
        h.server.on("GET", QStringLiteral("/api/calyra/apps/v2/moved"),
                    FakeResponse::redirect(other.url(QStringLiteral("/elsewhere"))));
        h.server.on("GET", QStringLiteral("/api/calyra/apps/v2/local"),
                    FakeResponse::redirect(QStringLiteral("/api/calyra/apps/v2/here")));
        h.server.on("GET", QStringLiteral("/api/calyra/apps/v2/here"), FakeResponse::envelope(QJsonValue(3)));

        QCOMPARE(test::await(h.client()->get(QStringLiteral("/api/calyra/apps/v2/moved"))).data.toInt(), 2);
        QVERIFY(!other.lastRequest().hasHeader("Authorization"));
        QCOMPARE(test::await(h.client()->get(QStringLiteral("/api/calyra/apps/v2/local"))).data.toInt(), 3);
        QCOMPARE(h.server.lastRequest().header("Authorization"), QByteArray("Bearer tok"));
    }

    // The repeat shares the request's state with the pass that sent it: one budget of three
    // attempts after the refresh, and a refresh that could not reach the server keeps the
    // outer pass from raising the require-login flag too.
    void repeatsShareTheRequestState_data()
    {
        QTest::addColumn<int>("firstFault");
        QTest::addColumn<int>("firstStatus");
        QTest::addColumn<int>("thenStatus");
        QTest::addColumn<bool>("refreshReachable");
        QTest::addColumn<int>("attempts");
        // 401, then a refresh, then three 503 answers on the shared budget gives 1 + 3 = 4 GETs.
        // In the second row, a silent first answer, then a 401 and an unreachable refresh, gives
        // two GETs and no login demand.
        QTest::newRow("401 then 503") << int(FakeResponse::Fault::None) << 401 << 503 << true << 4;
        // Not a closed connection: Qt sends the request once more by itself then.
        QTest::newRow("no answer in time, then 401, refresh unreachable")
            << int(FakeResponse::Fault::NoAnswer) << 200 << 401 << false << 2;
    }
    void repeatsShareTheRequestState()
    {
        QFETCH(int, firstFault);
        QFETCH(int, firstStatus);
        QFETCH(int, thenStatus);
        QFETCH(bool, refreshReachable);
        QFETCH(int, attempts);
        // A receive time-out of 6 s: the 1 s connect time-out must not fire first on a loaded machine.
        Clock::setScale(0.2);
        ApiHarness h;
        h.settings.signIn(QStringLiteral("old"), QStringLiteral("ref"));
        if (refreshReachable)
            h.answerRefreshWith(QStringLiteral("new"), QStringLiteral("ref2"));
        else
            h.server.on("POST", QStringLiteral("/api/auth/refresh"),
                        FakeResponse::status(200).withFault(FakeResponse::Fault::CloseWithoutAnswer));
        h.server.onSequence("GET", kTracks,
                            {FakeResponse::status(firstStatus).withFault(FakeResponse::Fault(firstFault)),
                             FakeResponse::status(thenStatus)});
        QVERIFY(failureOf(h.client()->get(kTracks)));
        QCOMPARE(h.server.count("GET", kTracks), attempts);
        QVERIFY(!h.session->requireLogin());
    }

    // Tokens belong to the server that issued them: a newly typed server gets neither, not as
    // a bearer and not at its refresh route, and a whole URL given as a path gets none either.
    void tokensNeverReachAnotherServer()
    {
        ApiHarness h;
        h.settings.signIn(QStringLiteral("old"), QStringLiteral("ref"));
        FakeServer other;
        QVERIFY(other.listen());
        other.on("GET", QStringLiteral("/x"), FakeResponse::json(QJsonValue(1)));
        // A full URL to another server, passed as the path, gets no Authorization header.
        test::await(h.client()->get(other.url(QStringLiteral("/x"))));
        QVERIFY(!other.lastRequest().hasHeader("Authorization"));

        const QString bootstrap = QStringLiteral("/api/calyra/apps/v2/bootstrap");
        other.on("GET", bootstrap, FakeResponse::status(401));
        test::await(h.repo().setServerUrl(other.baseUrl()));
        h.clients->invalidate();
        // Switching to a different server address leaves the session signed out.
        QVERIFY(!h.session->signedIn());
        QVERIFY(failureOf(h.client()->get(bootstrap)));
        QVERIFY(!other.lastRequest().hasHeader("Authorization"));
        // The 401 from the new server triggers no refresh on either server, yet it does raise the
        // require-login flag.
        QCOMPARE(other.count("POST", QStringLiteral("/api/auth/refresh")), 0);
        QCOMPARE(h.server.count("POST", QStringLiteral("/api/auth/refresh")), 0);
        QVERIFY(h.session->requireLogin());
    }

    // Body-carrying requests redirected to another origin with 307, 308 or 302 are not followed,
    // and fail. A 303 is followed as a bare GET without body or token. A 307 within the same
    // server is followed.
    void bodiesAndRefreshTokensDoNotFollowRedirectsAway_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("sameOrigin");
        QTest::addColumn<bool>("followed");
        QTest::newRow("POST 307 away") << QByteArray("POST") << 307 << false << false;
        QTest::newRow("PATCH 308 away") << QByteArray("PATCH") << 308 << false << false;
        QTest::newRow("PUT 302 away") << QByteArray("PUT") << 302 << false << false;
        QTest::newRow("POST 303 away, as a bare GET") << QByteArray("POST") << 303 << false << true;
        QTest::newRow("POST 307 within the server") << QByteArray("POST") << 307 << true << true;
    }
    void bodiesAndRefreshTokensDoNotFollowRedirectsAway()
    {
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        QFETCH(bool, sameOrigin);
        QFETCH(bool, followed);
        ApiHarness h;
        h.settings.signIn(QStringLiteral("tok"), QStringLiteral("ref"));
        FakeServer other;
        QVERIFY(other.listen());
        FakeServer &target = sameOrigin ? h.server : other;
        const QString moved = QStringLiteral("/api/calyra/apps/v2/moved");
        const QString there = QStringLiteral("/api/calyra/apps/v2/there");
        // "*" answers whatever method arrives, so the target's count shows whether the redirect
        // was followed at all.
        target.on("*", there, FakeResponse::envelope(QJsonValue(2)));
        h.server.on(method, moved, FakeResponse::redirect(target.url(there), status));

        HttpRequest request = h.client()->newRequest(method, moved);
        request.body = QByteArray(R"({"secret":1})");
        request.setHeader("Content-Type", "application/json");
        const auto failure = failureOf(h.client()->fetch(request));
        // The request fails exactly when the redirect is not followed.
        QCOMPARE(!failure, followed);
        QCOMPARE(target.count("*", there), followed ? 1 : 0);
        if (followed && !sameOrigin) {
            QCOMPARE(other.lastRequest().method, QByteArray("GET"));
            QVERIFY(other.lastRequest().body.isEmpty());
            QVERIFY(!other.lastRequest().hasHeader("Authorization"));
        }

        // The refresh follows no redirect at all, not even within the server.
        h.server.on("POST", QStringLiteral("/api/auth/refresh"),
                    FakeResponse::redirect(target.url(QStringLiteral("/api/auth/refresh2")), 307));
        target.on("POST", QStringLiteral("/api/auth/refresh2"), FakeResponse::status(500));
        // A redirected refresh is reported as unavailable and never reaches the redirect target.
        QCOMPARE(test::await(h.refreshService->refresh(true)), AuthRefreshResult::unavailable);
        QCOMPARE(target.count("POST", QStringLiteral("/api/auth/refresh2")), 0);
    }

    // Invalidating moves new requests to the second server, while the slow request already sent to
    // the first server still completes with that server's value.
    void invalidatedClientTakesTheNewAddressWhileOldRequestsFinish()
    {
        ApiHarness h;
        FakeServer second;
        QVERIFY(second.listen());
        h.server.on("GET", kTracks, FakeResponse::envelope(QJsonValue(1)).withDelay(200));
        second.on("GET", kTracks, FakeResponse::envelope(QJsonValue(2)));

        auto slow = h.client()->get(kTracks);
        QTRY_COMPARE(h.server.count("GET", kTracks), 1);
        test::await(h.repo().setServerUrl(second.baseUrl()));
        h.clients->invalidate();
        QCOMPARE(test::await(h.client()->get(kTracks)).data.toInt(), 2);
        QCOMPARE(test::await(std::move(slow)).data.toInt(), 1);
    }
};

CALYRA_TEST_GUILESS_MAIN(HttpClientTest)
#include "tst_http_client.moc"
