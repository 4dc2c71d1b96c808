/*
 * Drives SessionKeepAlive against an ApiHarness fake server, moving time with Clock instead of
 * waiting for it. Each test signs in through the harness settings and calls invalidateAuthToken on
 * the session. It then builds a keep-alive over the harness's repository, session and refresh
 * service. Finally it reads the POST count on the refresh path, the session's token and the
 * keep-alive's timers.
 */
#include "core/session/auth_refresh_service.h"
#include "core/session/session_keep_alive.h"
#include "core/utils/clock.h"
#include "support/api_harness.h"
#include "support/await.h"

#include <QTest>
#include <QTimer>

using namespace calyra;
using namespace calyra::test;
using namespace std::chrono_literals;

namespace {

// Each test counts POSTs to this path to tell whether a refresh was sent.
const QString kRefresh = QStringLiteral("/api/auth/refresh");

} // namespace

class SessionKeepAliveTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test function, so a scale or advance set in one test does not carry into
    // the next.
    void cleanup() { Clock::reset(); }

    // 30 days is more than a QTimer's int of milliseconds holds.
    void aMonthLongLifetimeRefreshesAtItsDueTime()
    {
        ApiHarness h;
        h.answerRefreshWith(QStringLiteral("new"), QStringLiteral("r2"));
        // 30 × 24 × 3600 = 2,592,000 s, or 2,592,000,000 ms, above the 2,147,483,647 an int can
        // hold.
        h.settings.signIn(QStringLiteral("old"), QStringLiteral("r1"), 30 * 24 * 3600);
        h.session->invalidateAuthToken();
        // The refresh is expected 45 s before expiry; due is that instant in milliseconds since
        // the epoch.
        const qint64 due = h.repo().tokenExpiresAt()->toMSecsSinceEpoch() - 45'000;
        SessionKeepAlive keepAlive(h.repo(), *h.session, *h.refreshService);
        QVERIFY(keepAlive.timerActive());

        // One hour short of due: letting the event loop run must send nothing yet, while the timer
        // stays armed.
        Clock::advance(Clock::Duration(due - Clock::nowMs()) - 1h);
        await(Clock::sleep(0ms));
        QVERIFY(keepAlive.timerActive());
        QCOMPARE(h.server.count("POST", kRefresh), 0);

        // The last hour reaches due, so exactly one refresh is sent and its token replaces the old
        // one.
        Clock::advance(1h);
        QTRY_COMPARE(h.server.count("POST", kRefresh), 1);
        QTRY_COMPARE(h.session->authToken(), QStringLiteral("new"));
        QVERIFY(keepAlive.timerActive());
    }

    void aRebuildStopsTheTimerItReplaces()
    {
        ApiHarness h;
        h.answerRefreshWith(QStringLiteral("new"), QStringLiteral("r2"));
        // 10 s is less than the 45 s lead, so the refresh is already due when the keep-alive
        // starts.
        h.settings.signIn(QStringLiteral("old"), QStringLiteral("r1"), 10); // due at once
        h.session->invalidateAuthToken();

        // A sign-in handled in the same pass of the event loop as the keep-alive's timer, just
        // before it: the keep-alive is rebuilt for the new session while its timer is due.
        QTimer signInAgain;
        signInAgain.setSingleShot(true);
        connect(&signInAgain, &QTimer::timeout, this, [&h] {
            auto storing = h.repo().setAuthSession(QStringLiteral("fresh"), 3600, QStringLiteral("r1"));
            h.session->invalidateAuthToken();
        });
        signInAgain.start(0);
        SessionKeepAlive keepAlive(h.repo(), *h.session, *h.refreshService);

        QTRY_COMPARE(h.session->authToken(), QStringLiteral("fresh"));
        await(Clock::sleep(0ms));
        QTRY_VERIFY(!h.refreshService->refreshInFlight());
        // The rebuild for the fresh 3600 s session must drop the refresh that was due: no POST is
        // sent and the token stays fresh.
        QCOMPARE(h.server.count("POST", kRefresh), 0);
        QCOMPARE(h.session->authToken(), QStringLiteral("fresh"));
        QVERIFY(keepAlive.timerActive());
    }

    void retriesWhileUnreachableKeepOneTimer()
    {
        Clock::setScale(0.002); // 30 s in 60 ms
        ApiHarness h;
        h.settings.signIn(QStringLiteral("old"), QStringLiteral("r1"), 10);
        h.session->invalidateAuthToken();
        // Every refresh answers 503, so each attempt fails and the keep-alive has to try again.
        h.server.on("POST", kRefresh, FakeResponse::status(503));
        SessionKeepAlive keepAlive(h.repo(), *h.session, *h.refreshService);
        QTRY_VERIFY(h.server.count("POST", kRefresh) >= 4);
        // Four or more attempts but a single QTimer child: retries do not pile up timers.
        QTRY_COMPARE(keepAlive.findChildren<QTimer *>().size(), 1);
    }
};

CALYRA_TEST_GUILESS_MAIN(SessionKeepAliveTest)
#include "tst_session_keep_alive.moc"
