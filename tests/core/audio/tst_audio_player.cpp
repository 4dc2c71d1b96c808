/*
 * Exercises AudioPlayer over FakeAudioBackend. Each test builds a Fixture, loads numbered sources,
 * drives the player through awaited calls and the backend's scripted events, then checks both the
 * player's view (indices, state, position) and what it told the engine. Navigation is checked two
 * ways: through the player's next and previous indices, and through the source the engine holds as
 * its prepared next file, which engineNext maps back to an index. Loop and shuffle modes are set
 * before the sources, so the first load already follows them.
 */
#include "core/audio/audio_errors.h"
#include "core/audio/audio_player.h"
#include "support/await.h"
#include "support/fake_audio_backend.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace calyra;
using namespace calyra::test;
using namespace std::chrono_literals;

namespace {

// Each index gets its own URL, which is how engineNext and the load checks map a source back to
// its index.
QString urlOf(int index)
{
    return QStringLiteral("https://media.example/stream/%1").arg(index);
}

// Source i sits at index i, and both its item id and its URL carry i; its headers are empty, and a
// count of 0 gives an empty list.
QList<PlayerSource> sources(int count)
{
    QList<PlayerSource> list;
    for (int i = 0; i < count; ++i) {
        MediaItem item;
        item.id = QStringLiteral("t%1").arg(i);
        list.append(PlayerSource{AudioSource{urlOf(i), {}}, item});
    }
    return list;
}

// The item the engine would start after the current one, as an index into the source.
int engineNext(const FakeAudioBackend &backend)
{
    // Returns -1 when the engine has no prepared next file.
    const auto next = backend.nextSource();
    if (!next)
        return -1;
    // Only indices 0 to 99 are searched, which covers every list built here; a URL outside them
    // yields -2, which no table expects, so a wrong source fails the comparison.
    for (int i = 0; i < 100; ++i) {
        if (next->url == urlOf(i))
            return i;
    }
    return -2;
}

// backend is declared before player, so it is built first and is destroyed after the player that
// holds it.
struct Fixture
{
    FakeAudioBackend backend;
    AudioPlayer player{backend};

    // Loop and shuffle are set first, so the load and any shuffle order already follow them; each
    // call is awaited, so the next one starts only after it settles.
    void load(int count, int index, LoopMode loop = LoopMode::Off, bool shuffle = false)
    {
        await(player.setLoopMode(loop));
        await(player.setShuffleModeEnabled(shuffle));
        await(player.setSources(sources(count), index));
    }
};

} // namespace

// Each test function makes its own Fixture, so no state carries over between tests.
class TestAudioPlayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // -1 stands for no neighbour. With All the list wraps: for count 3 and current 0, next is 1
    // and previous is 2. With One, both neighbours are the item itself. A single item has none
    // unless looping.
    void neighbours_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("current");
        QTest::addColumn<LoopMode>("loop");
        QTest::addColumn<int>("next");
        QTest::addColumn<int>("previous");

        QTest::newRow("off, middle") << 3 << 1 << LoopMode::Off << 2 << 0;
        QTest::newRow("off, first") << 3 << 0 << LoopMode::Off << 1 << -1;
        QTest::newRow("off, last") << 3 << 2 << LoopMode::Off << -1 << 1;
        QTest::newRow("all, last wraps to first") << 3 << 2 << LoopMode::All << 0 << 1;
        QTest::newRow("all, first wraps to last") << 3 << 0 << LoopMode::All << 1 << 2;
        QTest::newRow("one, the item itself") << 3 << 1 << LoopMode::One << 1 << 1;
        QTest::newRow("single, off") << 1 << 0 << LoopMode::Off << -1 << -1;
        QTest::newRow("single, all") << 1 << 0 << LoopMode::All << 0 << 0;
    }

    void neighbours()
    {
        QFETCH(int, count);
        QFETCH(int, current);
        QFETCH(LoopMode, loop);
        QFETCH(int, next);
        QFETCH(int, previous);

        Fixture f;
        f.load(count, current, loop);
        // value_or(-1) turns an absent neighbour into the table's -1.
        QCOMPARE(f.player.nextIndex().value_or(-1), next);
        QCOMPARE(f.player.previousIndex().value_or(-1), previous);
        // The engine is told to start exactly what the rules say follows.
        QCOMPARE(engineNext(f.backend), next);

        // Where there is no next item, seekToNext leaves the index where it was; for example "off,
        // last" stays on 2.
        await(f.player.seekToNext());
        QCOMPARE(f.player.currentIndexOrMinusOne(), next >= 0 ? next : current);
    }

    // With no sources there is nothing to move to, and seekToNext must not load anything.
    void noNeighboursWithoutSource()
    {
        Fixture f;
        QVERIFY(!f.player.hasNext());
        QVERIFY(!f.player.hasPrevious());
        await(f.player.seekToNext());
        QVERIFY(f.backend.loads().isEmpty());
    }

    // Six items starting at 3: the order begins with 3 and holds each index once. The start is
    // first in the order, so with looping off there is no previous.
    void shuffleOrderStartsWithStartItemAndSurvivesToggles()
    {
        Fixture f;
        f.load(6, 3, LoopMode::Off, true);
        const QList<int> order = f.player.shuffleIndices();
        QCOMPARE(order.first(), 3);
        QList<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(sorted, (QList<int>{0, 1, 2, 3, 4, 5}));
        QVERIFY(!f.player.hasPrevious());

        // With shuffle off the player falls back to list order, so after 3 comes 4 for both the
        // player and the engine.
        await(f.player.setShuffleModeEnabled(false));
        QCOMPARE(f.player.nextIndex(), std::optional<int>(4));
        QCOMPARE(engineNext(f.backend), 4);
        // Turning shuffle back on restores the same order rather than drawing a new one, and the
        // engine's next follows it.
        await(f.player.setShuffleModeEnabled(true));
        QCOMPARE(f.player.shuffleIndices(), order);
        QCOMPARE(engineNext(f.backend), order.at(1));

        // Walking to the end visits the items exactly in shuffle order.
        QList<int> visited{f.player.currentIndexOrMinusOne()};
        while (f.player.hasNext()) {
            await(f.player.seekToNext());
            visited.append(f.player.currentIndexOrMinusOne());
        }
        QCOMPARE(visited, order);
    }

    // Traced with 3 items at 0: next is 1; One makes 0 follow itself; Off at the last item leaves
    // no next; All wraps 2 to 0; new sources of 2 at index 1 wrap to 0. Each change must also
    // update the engine's prepared file.
    void engineNextFollowsEveryOrderChange()
    {
        Fixture f;
        f.load(3, 0);
        QCOMPARE(engineNext(f.backend), 1);

        await(f.player.setLoopMode(LoopMode::One));
        QCOMPARE(engineNext(f.backend), 0);

        await(f.player.setLoopMode(LoopMode::Off));
        await(f.player.seekToIndex(2));
        QCOMPARE(engineNext(f.backend), -1);

        await(f.player.setLoopMode(LoopMode::All));
        QCOMPARE(engineNext(f.backend), 0);

        await(f.player.setSources(sources(2), 1));
        QCOMPARE(engineNext(f.backend), 0);
    }

    void advancesWithoutGapAndCompletesAtTheEnd()
    {
        Fixture f;
        f.load(3, 0);
        await(f.player.play());
        QCOMPARE(f.player.processingState(), ProcessingState::Ready);
        QVERIFY(!f.backend.isPaused());
        // Attached after play, so only the two advances are counted.
        QSignalSpy indexChanges(&f.player, &AudioPlayer::currentIndexChanged);

        // Ending the playing file makes the player take over the prepared next one and prepare the
        // one after it.
        f.backend.finishCurrent();
        QCOMPARE(f.player.currentIndex(), std::optional<int>(1));
        QCOMPARE(engineNext(f.backend), 2);
        f.backend.finishCurrent();
        QCOMPARE(f.player.currentIndex(), std::optional<int>(2));
        QCOMPARE(f.backend.loads().size(), 1); // both taken over from the prepared next file
        QCOMPARE(indexChanges.count(), 2);

        // At the end of the list with looping off the player completes: the index stays on the
        // last item, playing stays true and the position is pinned to the duration.
        f.backend.finishCurrent();
        QCOMPARE(f.player.processingState(), ProcessingState::Completed);
        QCOMPARE(f.player.playbackEvent().processingState, ProcessingState::Completed);
        QCOMPARE(f.player.currentIndex(), std::optional<int>(2));
        QVERIFY(f.player.playing());
        QCOMPARE(f.player.position(), f.player.duration().value());
    }

    void advancesByLoadingWhenTheEngineHasNoNext()
    {
        Fixture f;
        // The engine refuses a prepared next file, so the advance must come from a fresh load,
        // which is asynchronous, hence QTRY.
        f.backend.setRefuseNext(true);
        f.load(2, 0);
        f.backend.finishCurrent();
        QTRY_COMPARE(f.player.processingState(), ProcessingState::Ready);
        QCOMPARE(f.player.currentIndex(), std::optional<int>(1));
        // Two loads: the first item, and the fallback load of index 1.
        QCOMPARE(f.backend.loads().size(), 2);
        QCOMPARE(f.backend.loads().last().source.url, urlOf(1));
    }

    void loopOneRestartsTheItemWhenItEnds()
    {
        Fixture f;
        // Loop One on the last item: its end restarts the same item, which stays prepared as its
        // own next.
        f.load(2, 1, LoopMode::One);
        f.backend.finishCurrent();
        QCOMPARE(f.player.currentIndex(), std::optional<int>(1));
        QCOMPARE(f.player.processingState(), ProcessingState::Ready);
        QCOMPARE(engineNext(f.backend), 1);
    }

    void failedLoadThrowsTheEngineReason()
    {
        Fixture f;
        // Loading that URL fails with the given reason, and the player must pass the reason on in
        // AudioSourceError.
        f.backend.failUrl(urlOf(0), QStringLiteral("HTTP 404"));
        try {
            await(f.player.setSources(sources(2), 0));
            QFAIL("the load should fail");
        } catch (const AudioSourceError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("HTTP 404"));
        }
        // After the failure the player is Idle and has prepared no next file.
        QCOMPARE(f.player.processingState(), ProcessingState::Idle);
        QVERIFY(!f.backend.nextId());
    }

    void failureWhilePlayingIsReported()
    {
        Fixture f;
        f.load(2, 0);
        await(f.player.play());
        QSignalSpy errors(&f.player, &AudioPlayer::errorOccurred);
        // The failure arrives through errorOccurred with the engine's message as its first
        // argument, and it leaves both the state and the last event Idle.
        f.backend.failCurrent(QStringLiteral("stream cut"));
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.first().first().toString(), QStringLiteral("stream cut"));
        QCOMPARE(f.player.processingState(), ProcessingState::Idle);
        QCOMPARE(f.player.playbackEvent().processingState, ProcessingState::Idle);

        // Playing the item again starts from a fresh load.
        await(f.player.seekToIndex(0));
        // Two loads in all: the initial one and the one seekToIndex made.
        QCOMPARE(f.backend.loads().size(), 2);
        QCOMPARE(f.player.processingState(), ProcessingState::Ready);
    }

    // The output is lost between the load's settling and its caller's resuming: the load
    // succeeded, so the loss is reported once, as an error.
    void outputLostRightAfterTheLoadSettledIsReported()
    {
        Fixture f;
        QSignalSpy errors(&f.player, &AudioPlayer::errorOccurred);
        // Connected after the player: runs once the player has settled the load.
        QObject::connect(
            &f.backend, &AudioBackend::fileLoaded, &f.backend,
            [&f] { f.backend.failCurrent(QStringLiteral("no output"), AudioEndReason::NoOutput); },
            Qt::SingleShotConnection);
        // setSources returns without throwing even though the output is lost right after; the loss
        // arrives once through errorOccurred and leaves the player Idle.
        await(f.player.setSources(sources(2), 0));
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.first().first().toString(), QStringLiteral("no output"));
        QCOMPARE(f.player.processingState(), ProcessingState::Idle);
    }

    void newerLoadInterruptsAnOlderOne()
    {
        Fixture f;
        // With auto-load off, loads stay pending until completeLoad, so the older load is still
        // open when the newer one is asked for.
        f.backend.setAutoLoad(false);
        auto older = f.player.setSource(sources(1).first());
        auto newer = f.player.setSources(sources(3), 2);
        // The older task fails with AudioLoadInterrupted instead of settling.
        QVERIFY_THROWS_EXCEPTION(AudioLoadInterrupted, await(std::move(older)));
        // Settles the newer load, which then stands at index 2.
        f.backend.completeLoad();
        await(std::move(newer));
        QCOMPARE(f.player.currentIndex(), std::optional<int>(2));
        QCOMPARE(f.player.processingState(), ProcessingState::Ready);
    }

    void playCompletesOnceUnderWayAndPauseStops()
    {
        Fixture f;
        f.load(1, 0);
        // Attached after loading, so play and pause each account for exactly one event.
        QSignalSpy events(&f.player, &AudioPlayer::playbackEventOccurred);
        await(f.player.play());
        QVERIFY(f.player.playing());
        QVERIFY(!f.backend.isPaused());
        QCOMPARE(events.count(), 1);
        await(f.player.pause());
        QVERIFY(!f.player.playing());
        QVERIFY(f.backend.isPaused());
        QCOMPARE(events.count(), 2);
    }

    void seekReportsTheTargetAtOnce()
    {
        Fixture f;
        f.load(1, 0);
        QSignalSpy events(&f.player, &AudioPlayer::playbackEventOccurred);
        // The seek reaches the backend once, and the target is reported in one event without
        // waiting for a poll.
        await(f.player.seek(30s));
        QCOMPARE(f.backend.seeks(), (QList<AudioBackend::Duration>{30s}));
        QCOMPARE(events.count(), 1);
        QCOMPARE(f.player.playbackEvent().updatePosition, AudioBackend::Duration(30s));
        QCOMPARE(f.player.position(), AudioBackend::Duration(30s));
    }

    // From the rows, the interval is duration / 800 kept between 16 and 200 ms, and 200 when the
    // duration is unknown. For example, 8000 / 800 = 10 is raised to 16, and 3600000 / 800 = 4500
    // is capped at 200.
    void positionInterval_data()
    {
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<qint64>("intervalMs");
        QTest::newRow("unknown") << qint64(-1) << qint64(200);
        QTest::newRow("short item, lower bound") << qint64(8000) << qint64(16);
        QTest::newRow("duration / 800") << qint64(80000) << qint64(100);
        QTest::newRow("long item, upper bound") << qint64(3600000) << qint64(200);
    }

    void positionInterval()
    {
        QFETCH(qint64, durationMs);
        QFETCH(qint64, intervalMs);
        // A negative duration in a row stands for an unknown duration.
        const auto duration = durationMs < 0 ? std::nullopt : std::optional<AudioBackend::Duration>(durationMs);
        QCOMPARE(AudioPlayer::positionInterval(duration).count(), intervalMs);
    }

    void positionIsPolledWhilePlayingWithoutRepeats()
    {
        Fixture f;
        // An 8 s duration gives a 16 ms poll interval, per the table above, which keeps the waits
        // short.
        f.backend.setDurationFor(urlOf(0), 8s);
        f.load(1, 0);
        QList<qint64> emitted;
        connect(&f.player, &AudioPlayer::positionChanged, &f.player, [&] { emitted.append(f.player.positionMs()); });
        await(f.player.play());

        // Repeated values check that an unchanged position is not emitted again.
        for (const qint64 at : {1000, 1000, 1250, 1250, 1250, 1500}) {
            f.backend.setPosition(AudioBackend::Duration(at));
            const int reads = f.backend.positionReads();
            // positionReads counts the backend's position queries; three more reads prove the
            // timer has run since the change.
            QTRY_VERIFY(f.backend.positionReads() >= reads + 3); // the timer has looked again
            QCOMPARE(emitted.last(), at);
        }
        // Each distinct value is emitted once, in order.
        QCOMPARE(emitted, (QList<qint64>{1000, 1250, 1500}));
    }

    // Nobody shows the position (minimised window): no timer; shown again, it is sent at once.
    void positionTimerStopsWhileUnwatched()
    {
        Fixture f;
        f.load(1, 0);
        QList<qint64> emitted;
        connect(&f.player, &AudioPlayer::positionChanged, &f.player, [&] { emitted.append(f.player.positionMs()); });
        await(f.player.play());
        QVERIFY(f.player.pollingPosition());

        // Unwatched, the timer stops, and a pause followed by play must not restart it.
        f.player.setPositionWatched(false);
        QVERIFY(!f.player.pollingPosition());
        f.backend.setPosition(AudioBackend::Duration(4000));
        await(f.player.pause());
        await(f.player.play());
        QVERIFY(!f.player.pollingPosition());

        // Watched again, the current position is emitted at once and polling resumes.
        f.player.setPositionWatched(true);
        QCOMPARE(emitted.last(), 4000);
        QVERIFY(f.player.pollingPosition());
        QCOMPARE(f.player.positionMs(), 4000);
    }
};

CALYRA_TEST_GUILESS_MAIN(TestAudioPlayer)
#include "tst_audio_player.moc"
