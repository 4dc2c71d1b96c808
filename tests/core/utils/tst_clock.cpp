#include "core/utils/clock.h"
#include "support/await.h"

#include <QElapsedTimer>
#include <QTest>

using namespace calyra;
using namespace std::chrono_literals;

class ClockTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { Clock::reset(); }

    void scaledSleepRunsFasterAndMovesNowByTheLogicalAmount()
    {
        Clock::setScale(0.01);
        const qint64 before = Clock::nowMs();
        QElapsedTimer real;
        real.start();
        test::await(Clock::sleep(30s));
        QVERIFY(real.elapsed() < 5000);
        QVERIFY(Clock::nowMs() - before >= 30'000);
    }

    void advanceMovesNowWithoutWaiting()
    {
        const qint64 before = Clock::nowMs();
        Clock::advance(10min);
        QVERIFY(Clock::nowMs() - before >= 600'000);
    }
};

QTEST_GUILESS_MAIN(ClockTest)
#include "tst_clock.moc"
