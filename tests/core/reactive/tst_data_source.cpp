/*
 * Tests DataSourceRegistry and DataSource: sources shared by key, loads shared between holders,
 * the value or error shown while reloading, superseded loads that are dropped, and refresh
 * failures. CountingFetch supplies the fetch closure. Each call numbers itself, waits 20 ms on
 * Clock, and then either throws or returns the call number times ten. Because of that, the value a
 * source ends up with tells which call produced it.
 */
#include "core/reactive/data_source_registry.h"
#include "core/utils/clock.h"
#include "support/await.h"

#include <QSignalSpy>
#include <QTest>

using namespace calyra;
using namespace std::chrono_literals;

namespace {

// A fetch that counts its calls and answers after a short pause, or fails when told to.
struct CountingFetch
{
    // Counts fetches that have started; settled counts those that got past the pause. Tests
    // compare the two to make sure no fetch is still running when the counter goes away.
    int calls = 0;
    int settled = 0;
    // Read when a call starts, so changing it affects only later fetches.
    bool fail = false;

    DataSource<int>::Fetch fetch()
    {
        return [this]() -> QCoro::Task<int> {
            // Copied out of the closure: it belongs to the source, which may be gone on resumption.
            CountingFetch *const counter = this;
            // The call number and failure flag are taken before the suspension, so the result
            // reflects the state when the call began.
            const int call = ++calls;
            const bool failing = fail;
            co_await Clock::sleep(20ms);
            ++counter->settled;
            if (failing)
                throw std::runtime_error("boom");
            co_return call * 10;
        };
    }
};

} // namespace

class DataSourceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void holdersShareOneLoadAndTheLastOneDropsIt()
    {
        DataSourceRegistry registry;
        CountingFetch counter;
        auto first = registry.obtain<int>(QStringLiteral("tracks"), counter.fetch());
        auto second = registry.obtain<int>(QStringLiteral("tracks"), counter.fetch());
        // The same key gives one shared source and one fetch, which is why calls is 1.
        QCOMPARE(first.get(), second.get());
        QVERIFY(first->loading());
        QTRY_VERIFY(first->hasValue());
        QCOMPARE(*first->value().value(), 10);
        QCOMPARE(counter.calls, 1);

        // A different key starts its own load, which makes calls 2. That is why the reload of
        // "tracks" below brings the count to 3.
        auto other = registry.obtain<int>(QStringLiteral("album:1"), counter.fetch());
        QVERIFY(other.get() != first.get());

        first.reset();
        // The entry stays alive while second still holds it; releasing the last holder drops it.
        QVERIFY(registry.isAlive(QStringLiteral("tracks")));
        second.reset();
        QVERIFY(!registry.isAlive(QStringLiteral("tracks")));
        auto again = registry.obtain<int>(QStringLiteral("tracks"), counter.fetch());
        QVERIFY(again->loading());
        QVERIFY(!again->hasValue());
        QTRY_VERIFY(again->hasValue());
        QCOMPARE(counter.calls, 3);
    }

    void reloadKeepsThePreviousValueOrErrorVisible()
    {
        DataSourceRegistry registry;
        CountingFetch counter;
        auto source = registry.obtain<int>(QStringLiteral("k"), counter.fetch());
        QTRY_VERIFY(source->hasValue());

        counter.fail = true;
        source->invalidate();
        QVERIFY(source->loading());
        // During the reload the old value 10 stays visible and is marked as refreshing.
        QVERIFY(source->value().isRefreshing());
        QCOMPARE(*source->value().value(), 10);
        QTRY_VERIFY(source->hasError());
        QCOMPARE(source->errorText(), QStringLiteral("boom"));

        counter.fail = false;
        registry.invalidate(QStringLiteral("k"));
        QVERIFY(source->loading());
        QVERIFY(source->value().hasError()); // still shown while reloading
        // Call 1 gave 10, call 2 failed and registry.invalidate started call 3. refresh starts a
        // fourth call, so the result is 40.
        QCOMPARE(test::await(source->refresh()), 40);
        QVERIFY(!source->hasError());
    }

    void refreshReportsFailuresAndSupersededLoadsAreDropped()
    {
        DataSourceRegistry registry;
        CountingFetch counter;
        auto source = registry.obtain<int>(QStringLiteral("k"), counter.fetch());
        source->invalidate(); // supersedes the first load
        // Call 1 from obtain and call 2 from invalidate are both superseded; refresh's call 3
        // gives 30.
        QCOMPARE(test::await(source->refresh()), 30);
        QSignalSpy changes(source.get(), &DataSourceBase::stateChanged);
        // The wait of 60 ms is longer than the 20 ms pause, so the superseded calls finish inside
        // it.
        QTest::qWait(60); // the superseded loads complete meanwhile and must not publish
        QCOMPARE(changes.count(), 0);
        QCOMPARE(*source->value().value(), 30);

        counter.fail = true;
        bool threw = false;
        try {
            // refresh rethrows the fetch's exception to whoever awaits it.
            test::await(source->refresh());
        } catch (const std::runtime_error &) {
            threw = true;
        }
        QVERIFY(threw);
    }

    void refreshFailsWhenTheSourceIsDisposedMeanwhile()
    {
        CountingFetch counter;
        auto *source = new DataSource<int>(counter.fetch());
        auto refresh = source->refresh();
        delete source;
        // Deleting the source must make the pending refresh fail instead of hang.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, test::await(std::move(refresh), 2000));
        // The fetches run on without their source; they must end before the counter they count in.
        QTRY_COMPARE(counter.settled, counter.calls);
    }
};

CALYRA_TEST_GUILESS_MAIN(DataSourceTest)
#include "tst_data_source.moc"
