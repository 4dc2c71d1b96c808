#include "core/session/auth_refresh_service.h"
#include "core/session/session_keep_alive.h"
#include "core/utils/clock.h"
#include "support/api_harness.h"
#include "support/await.h"

#include <QTest>

using namespace calyra;
using namespace calyra::test;
using namespace std::chrono_literals;

namespace {

const QString kRefresh = QStringLiteral("/api/auth/refresh");

} // namespace

class SessionKeepAliveTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { Clock::reset(); }

    // 30 days is more than a QTimer's int of milliseconds holds.
    void aMonthLongLifetimeRefreshesAtItsDueTime()
    {
        ApiHarness h;
        h.answerRefreshWith(QStringLiteral("new"), QStringLiteral("r2"));
        h.settings.signIn(QStringLiteral("old"), QStringLiteral("r1"), 30 * 24 * 3600);
        h.session->invalidateAuthToken();
        const qint64 due = h.repo().tokenExpiresAt()->toMSecsSinceEpoch() - 45'000;
        SessionKeepAlive keepAlive(h.repo(), *h.session, *h.refreshService);
        QVERIFY(keepAlive.timerActive());

        Clock::advance(Clock::Duration(due - Clock::nowMs()) - 1h);
        await(Clock::sleep(0ms));
        QVERIFY(keepAlive.timerActive());
        QCOMPARE(h.server.count("POST", kRefresh), 0);

        Clock::advance(1h);
        QTRY_COMPARE(h.server.count("POST", kRefresh), 1);
        QTRY_COMPARE(h.session->authToken(), QStringLiteral("new"));
        QVERIFY(keepAlive.timerActive());
    }
};

QTEST_GUILESS_MAIN(SessionKeepAliveTest)
#include "tst_session_keep_alive.moc"
