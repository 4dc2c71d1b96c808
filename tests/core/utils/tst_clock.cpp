/*
 * Tests a scalable logical clock whose time can be sped up with setScale or jumped forward with
 * advance, and whose timers and sleeps finish by logical time, not real time. Each test sets scale
 * or offset on Clock's shared static state, and cleanup resets it afterwards. The tests cover
 * scaled sleeps, instant advances, waits longer than a QTimer can hold, clamping of negative and
 * maximal durations, and stopped timers.
 */
#include "core/utils/clock.h"
#include "support/await.h"

#include <QElapsedTimer>
#include <QTest>

#include <limits>

using namespace calyra;
using namespace std::chrono_literals;

class ClockTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs after every test function, so a scale or an advance from one test never shifts the
    // clock seen by the next.
    void cleanup() { Clock::reset(); }

    void scaledSleepRunsFasterAndMovesNowByTheLogicalAmount()
    {
        // At scale 0.01 a 30 s logical sleep needs about 300 ms of real time; the 5000 ms bound
        // leaves room for a slow machine.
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

    // A QTimer takes an int of milliseconds (about 24.8 days); tokens live longer than that.
    void longWaitsEndAtTheirLogicalEndAndNotBefore_data()
    {
        QTest::addColumn<qint64>("delayMs");
        constexpr qint64 intMax = std::numeric_limits<int>::max();
        QTest::newRow("INT_MAX - 1") << intMax - 1;
        QTest::newRow("INT_MAX") << intMax;
        QTest::newRow("INT_MAX + 1") << intMax + 1;
        QTest::newRow("30 days") << qint64(30 * 24 * 3600) * 1000;
        QTest::newRow("2^32 + 1") << (qint64(1) << 32) + 1;
        QTest::newRow("a thousand years") << qint64(1000 * 365) * 24 * 3600 * 1000;
    }
    void longWaitsEndAtTheirLogicalEndAndNotBefore()
    {
        QFETCH(qint64, delayMs);
        const Clock::Duration delay(delayMs);
        // realMs clamps to the int range a QTimer accepts: INT_MAX + 1 and a thousand years both
        // map to 2147483647, while INT_MAX - 1 passes through unchanged.
        QCOMPARE(Clock::realMs(delay), int(std::min<qint64>(delayMs, std::numeric_limits<int>::max())));

        QObject owner;
        bool timerFired = false;
        bool slept = false;
        QTimer *timer = Clock::startTimer(&owner, delay, [&timerFired] { timerFired = true; });
        auto sleeping = Clock::sleep(delay);
        auto afterSleep = sleeping.then([&slept] { slept = true; });

        // A zero sleep lets the event loop run once, so a timer that wrongly fired at its clamped
        // real interval would show up here.
        test::await(Clock::sleep(0ms));
        QVERIFY(timer->isActive());
        QVERIFY(!timerFired && !slept);

        // One minute short of the logical end, both the timer and the sleep must still be waiting,
        // even though the real interval may already have run out.
        Clock::advance(delay - 1min);
        test::await(Clock::sleep(0ms));
        QVERIFY(timer->isActive());
        QVERIFY(!timerFired && !slept);

        Clock::advance(1min);
        // QTRY_VERIFY keeps the event loop running until both callbacks have run or the timeout
        // passes.
        QTRY_VERIFY(timerFired && slept);
    }

    void waitsAtTheEndsOfTheRange()
    {
        // Negative durations mean 0 ms of real waiting, and Duration::max is capped at INT_MAX.
        QCOMPARE(Clock::realMs(-5s), 0);
        QCOMPARE(Clock::realMs(Clock::Duration::max()), std::numeric_limits<int>::max());
        QObject owner;
        bool pastFired = false;
        bool endlessFired = false;
        Clock::startTimer(&owner, -5s, [&pastFired] { pastFired = true; });
        QTimer *endless = Clock::startTimer(&owner, Clock::Duration::max(), [&endlessFired] { endlessFired = true; });
        test::await(Clock::sleep(-5s));
        // A timer already in the past fires soon, while the endless one stays armed and silent.
        QTRY_VERIFY(pastFired);
        QVERIFY(endless->isActive());
        QVERIFY(!endlessFired);
    }

    void aStoppedTimerStaysStoppedWhenTheClockMoves()
    {
        QObject owner;
        bool fired = false;
        QTimer *timer = Clock::startTimer(&owner, 1h, [&fired] { fired = true; });
        // After a manual stop, moving the clock past the original deadline must neither restart
        // nor fire the timer.
        timer->stop();
        Clock::advance(2h);
        test::await(Clock::sleep(0ms));
        QVERIFY(!timer->isActive());
        QVERIFY(!fired);
    }
};

CALYRA_TEST_GUILESS_MAIN(ClockTest)
#include "tst_clock.moc"
