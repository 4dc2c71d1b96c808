/*
 * Drives CalyraAudioHandler over a FakeAudioBackend whose loads can be scripted to succeed, fail
 * or hang until completeLoad, and whose recorded loads, seeks and pause state the tests read back.
 * The Fixture hands ownership of the backend to the handler but keeps a raw pointer for steering
 * it. Tests cover the three-attempt load retry with its 300 ms and 600 ms pauses, a newer load
 * interrupting an older one, queue loading, skips under each repeat mode, published controls,
 * shuffle and repeat mapping, and completion at the end of the queue. Clock scaling shortens the
 * pauses, and cleanup restores it after each test.
 */
#include "core/audio/audio_errors.h"
#include "core/audio/audio_player.h"
#include "core/audio/calyra_audio_handler.h"
#include "core/utils/clock.h"
#include "support/await.h"
#include "support/fake_audio_backend.h"

#include <QSignalSpy>
#include <QTest>

using namespace calyra;
using namespace calyra::test;
using namespace std::chrono_literals;

namespace {

using Outcomes = QList<std::optional<QString>>;

// Builds the stream URL for an id; tests compare backend sources against it.
QString urlOf(const QString &id)
{
    return QStringLiteral("https://media.example/stream/") + id;
}

// A minimal item: the title is the upper-case id, e.g. "t2" gives "T2", and the artist is fixed.
MediaItem item(const QString &id)
{
    MediaItem it;
    it.id = id;
    it.title = id.toUpper();
    it.artist = QStringLiteral("Artist");
    return it;
}

// Ids run from "t0" to "t<count-1>", so a queue of 3 holds t0, t1 and t2, and index i has id "t"
// followed by i.
QList<MediaItem> items(int count)
{
    QList<MediaItem> list;
    for (int i = 0; i < count; ++i)
        list.append(item(QStringLiteral("t%1").arg(i)));
    return list;
}

// Gives the URL for each item in the same order, so the two lists line up by index.
QStringList urls(const QList<MediaItem> &list)
{
    QStringList out;
    for (const MediaItem &it : list)
        out.append(urlOf(it.id));
    return out;
}

struct Fixture
{
    Fixture()
    {
        // The raw pointer is taken before the move, because afterwards only the handler owns the
        // backend; it stays usable while handler is alive.
        auto owned = std::make_unique<FakeAudioBackend>();
        backend = owned.get();
        handler = std::make_unique<CalyraAudioHandler>(std::move(owned));
    }

    // Loads count items starting at index start and waits for the load to finish.
    void loadQueue(int count, int start)
    {
        const QList<MediaItem> list = items(count);
        await(handler->loadQueue(list, urls(list), std::nullopt, start));
    }

    // Returns the task unawaited, so a test can let it run, interrupt it or await it. No headers
    // are sent, and the item is passed in, so the handler knows its title.
    QCoro::Task<> playOne(const QString &id) { return handler->playFromTrackId(id, urlOf(id), std::nullopt, item(id)); }

    FakeAudioBackend *backend = nullptr;
    std::unique_ptr<CalyraAudioHandler> handler;
};

// Turns a task's outcome into text: empty on success, "interrupted: " plus the message for
// AudioLoadInterrupted, otherwise the exception's message. The interruption is caught first so
// that it keeps its prefix.
QString failureOf(QCoro::Task<> task)
{
    try {
        await(std::move(task));
    } catch (const AudioLoadInterrupted &e) {
        return QStringLiteral("interrupted: ") + QString::fromUtf8(e.what());
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

} // namespace

class TestAudioHandler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Clock scaling set by one test must not carry over into the next one.
    void cleanup() { Clock::reset(); }

    void retriesSettingTheSource_data()
    {
        // Each entry scripts one load attempt: nullopt succeeds, and a string fails with that
        // message.
        QTest::addColumn<Outcomes>("outcomes");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<QString>("error");

        QTest::newRow("loads at once") << Outcomes{std::nullopt} << 1 << QString();
        QTest::newRow("fails twice, then loads")
            << Outcomes{QStringLiteral("e1"), QStringLiteral("e2"), std::nullopt} << 3 << QString();
        QTest::newRow("fails three times: the last error")
            << Outcomes{QStringLiteral("e1"), QStringLiteral("e2"), QStringLiteral("e3")} << 3 << QStringLiteral("e3");
    }

    void retriesSettingTheSource()
    {
        QFETCH(Outcomes, outcomes);
        QFETCH(int, attempts);
        QFETCH(QString, error);

        // The pauses run at a hundredth of real time, but the logical timestamps still show their
        // full length, e.g. 300 ms after the first failure.
        Clock::setScale(0.01);
        Fixture f;
        f.backend->scriptLoads(outcomes);
        QCOMPARE(failureOf(f.playOne(QStringLiteral("a"))), error);

        const auto &loads = f.backend->loads();
        QCOMPARE(loads.size(), attempts);
        // Only runs with three attempts have pauses to measure: at least 300 ms before the second
        // and 600 ms before the third. After three failures the third error is raised and no
        // fourth attempt is made.
        if (attempts == 3) {
            QVERIFY(loads.at(1).atMs - loads.at(0).atMs >= 300);
            QVERIFY(loads.at(2).atMs - loads.at(1).atMs >= 600);
        }
        // Playback starts only when some attempt succeeded, but the item is published even when
        // all three attempts failed.
        QCOMPARE(f.handler->player().playing(), error.isEmpty());
        QCOMPARE(f.handler->mediaItem()->id, QStringLiteral("a"));
    }

    void newerLoadAbandonsAnOlderOne_data()
    {
        QTest::addColumn<bool>("olderInItsPause");
        QTest::newRow("older one pausing before its retry") << true;
        QTest::newRow("older one still loading") << false;
    }

    void newerLoadAbandonsAnOlderOne()
    {
        QFETCH(bool, olderInItsPause);

        Fixture f;
        // In the first case the old URL fails, so the older load enters its pause before a retry.
        // In the second no load completes until autoload is turned back on, so the older one is
        // still waiting on the backend.
        if (olderInItsPause)
            f.backend->failUrl(urlOf(QStringLiteral("old")), QStringLiteral("HTTP 503"));
        else
            f.backend->setAutoLoad(false);
        // "pending" marks that the older task has not finished; watch replaces it with "" on
        // success or with the failure text.
        QString olderFailure = QStringLiteral("pending");
        auto watch = [&olderFailure](QCoro::Task<> task) -> QCoro::Task<> {
            try {
                co_await std::move(task);
                olderFailure.clear();
            } catch (const AudioLoadInterrupted &e) {
                olderFailure = QStringLiteral("interrupted: ") + QString::fromUtf8(e.what());
            } catch (const std::exception &e) {
                olderFailure = QString::fromUtf8(e.what());
            }
        };
        QSignalSpy states(&f.handler->player(), &AudioPlayer::processingStateChanged);
        auto older = watch(f.playOne(QStringLiteral("old")));
        // On the real clock the first failure is followed by a 300 ms pause: start the newer load in it.
        while (olderInItsPause && f.handler->player().processingState() != ProcessingState::Idle)
            QVERIFY(states.wait());
        // Taken once the older attempt has failed and before its pause begins, so the measured
        // span covers the whole pause.
        const qint64 newerStartedAt = Clock::nowMs();
        if (olderInItsPause)
            QCoreApplication::processEvents(); // the failed attempt reaches the handler, which starts pausing

        // Lets the newer load complete at once; in the pause case this was already on.
        f.backend->setAutoLoad(true);
        await(f.playOne(QStringLiteral("new")));
        // The older task ends asynchronously, so the test polls until watch has recorded an
        // outcome.
        QTRY_VERIFY(olderFailure != QStringLiteral("pending"));

        QVERIFY(olderFailure.startsWith(QStringLiteral("interrupted: ")));
        if (olderInItsPause) // it gave up at the end of its pause, not before
            QVERIFY(Clock::nowMs() - newerStartedAt >= 250);
        // One load per track: the older track is not tried again once the newer one has started.
        QCOMPARE(f.backend->loads().size(), 2);
        QCOMPARE(f.backend->currentSource()->url, urlOf(QStringLiteral("new")));
        QCOMPARE(f.handler->mediaItem()->id, QStringLiteral("new"));
    }

    // Resetting the handler while the load hangs must end the pending task with
    // AudioLoadInterrupted instead of leaving it waiting.
    void destroyingTheHandlerFailsALoadUnderWay()
    {
        Fixture f;
        f.backend->setAutoLoad(false);
        auto load = f.playOne(QStringLiteral("a"));
        f.handler.reset();
        QVERIFY_THROWS_EXCEPTION(AudioLoadInterrupted, await(std::move(load)));
    }

    void loadQueuePublishesBeforeLoadingAndDoesNotPlay()
    {
        Fixture f;
        f.backend->setAutoLoad(false);
        const QList<MediaItem> list = items(4);
        QSignalSpy queueSpy(f.handler.get(), &CalyraAudioHandler::queueChanged);
        auto load = f.handler->loadQueue(list, urls(list), std::nullopt, 2);

        // Checked before completeLoad: the queue, the current item at index 2 and one queueChanged
        // are already published, and the backend has been asked for t2, while the load is still
        // pending.
        QCOMPARE(f.handler->queue(), list);
        QCOMPARE(f.handler->mediaItem(), std::optional<MediaItem>(list.at(2)));
        QCOMPARE(queueSpy.count(), 1);
        QCOMPARE(f.backend->loads().last().source.url, urlOf(QStringLiteral("t2")));
        f.backend->completeLoad();
        await(std::move(load));

        // Once the load completes nothing plays: the backend is paused, the queue index is 2 and
        // the state is Ready.
        QVERIFY(!f.handler->player().playing());
        QVERIFY(f.backend->isPaused());
        QCOMPARE(f.handler->playbackState().queueIndex, std::optional<int>(2));
        QCOMPARE(f.handler->playbackState().processingState, ProcessingState::Ready);
    }

    void playFromTrackIdWithoutItemIsUnknown()
    {
        Fixture f;
        QSignalSpy itemSpy(f.handler.get(), &CalyraAudioHandler::mediaItemChanged);
        // No item is given, so the handler builds one from the id with the title "Unknown"; the
        // Authorization header is passed on to the backend's source.
        await(f.handler->playFromTrackId(QStringLiteral("42"), urlOf(QStringLiteral("42")),
                                         QMap<QString, QString>{
                                             {QStringLiteral("Authorization"), QStringLiteral("Bearer x")}},
                                         std::nullopt));
        QCOMPARE(f.handler->mediaItem()->id, QStringLiteral("42"));
        QCOMPARE(f.handler->mediaItem()->title, QStringLiteral("Unknown"));
        QVERIFY(itemSpy.count() >= 1);
        QVERIFY(f.handler->player().playing());
        QCOMPARE(f.backend->loads().last().source.headers.value(QStringLiteral("Authorization")),
                 QStringLiteral("Bearer x"));
    }

    void singleTrackAfterAQueueStaysTheCurrentItem()
    {
        Fixture f;
        f.loadQueue(3, 2);
        // A single track played after a queue leaves the queue as it was but becomes the current
        // item.
        await(f.playOne(QStringLiteral("x")));
        QCOMPARE(f.handler->queue(), items(3));
        QCOMPARE(f.handler->mediaItem()->id, QStringLiteral("x"));

        // With repeat One, a skip to next keeps x as the current item instead of moving into the
        // queue.
        await(f.handler->setRepeatMode(RepeatMode::One));
        await(f.handler->skipToNext());
        QCOMPARE(f.handler->mediaItem()->id, QStringLiteral("x"));
    }

    void skips_data()
    {
        // Every row loads a queue of three, so indices run from 0 to 2; expected is the index the
        // skip must land on.
        QTest::addColumn<RepeatMode>("repeat");
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("restarts");

        QTest::newRow("next") << RepeatMode::None << 1 << true << 2 << false;
        QTest::newRow("previous, no restart threshold") << RepeatMode::None << 1 << false << 0 << false;
        QTest::newRow("next at the end, off: nothing") << RepeatMode::None << 2 << true << 2 << false;
        QTest::newRow("previous at the start, off: nothing") << RepeatMode::None << 0 << false << 0 << false;
        QTest::newRow("next at the end, all: first") << RepeatMode::All << 2 << true << 0 << false;
        QTest::newRow("previous at the start, all: last") << RepeatMode::All << 0 << false << 2 << false;
        QTest::newRow("next, one: restart") << RepeatMode::One << 1 << true << 1 << true;
        QTest::newRow("previous, one: restart") << RepeatMode::One << 1 << false << 1 << true;
    }

    void skips()
    {
        QFETCH(RepeatMode, repeat);
        QFETCH(int, start);
        QFETCH(bool, forward);
        QFETCH(int, expected);
        QFETCH(bool, restarts);

        Fixture f;
        f.loadQueue(3, start);
        await(f.handler->setRepeatMode(repeat));
        // The position is moved to 20 s first, yet previous from index 1 still goes to 0, so a
        // later position does not turn previous into a restart.
        await(f.handler->seek(20s));
        QTRY_VERIFY(f.handler->player().processingState() == ProcessingState::Ready);
        // Clears the backend's record so only the loads and seeks caused by the skip are counted.
        f.backend->clearCalls();

        await(forward ? f.handler->skipToNext() : f.handler->skipToPrevious());

        // A skip that lands on its start index loads nothing; e.g. next at index 2 with repeat off
        // stays at 2, with no load and no playback.
        const bool moved = expected != start;
        QCOMPARE(f.handler->player().currentIndex(), std::optional<int>(expected));
        QCOMPARE(f.handler->mediaItem()->id, QStringLiteral("t%1").arg(expected));
        QCOMPARE(f.backend->loads().size(), moved ? 1 : 0);
        // A restart is a single seek to 0 ms with no new load.
        QCOMPARE(f.backend->seeks(), restarts ? QList<AudioBackend::Duration>{0ms} : QList<AudioBackend::Duration>{});
        // Playback starts only after a move or a restart; loadQueue itself left the player not
        // playing.
        QCOMPARE(f.handler->player().playing(), moved || restarts);
    }

    void controlsFollowPlaying_data()
    {
        QTest::addColumn<bool>("playing");
        QTest::newRow("playing") << true;
        QTest::newRow("paused") << false;
    }

    void controlsFollowPlaying()
    {
        QFETCH(bool, playing);
        Fixture f;
        f.loadQueue(2, 0);
        await(playing ? f.handler->play() : f.handler->pause());

        const PlaybackState &state = f.handler->playbackState();
        // The expected order is previous, play or pause, next, stop; the middle control follows
        // the playing flag.
        const QList<MediaControl> controls{
            {MediaAction::SkipToPrevious, QStringLiteral("Previous")},
            playing ? MediaControl{MediaAction::Pause, QStringLiteral("Pause")}
                    : MediaControl{MediaAction::Play, QStringLiteral("Play")},
            {MediaAction::SkipToNext, QStringLiteral("Next")},
            {MediaAction::Stop, QStringLiteral("Stop")},
        };
        QCOMPARE(state.controls, controls);
        QCOMPARE(state.systemActions,
                 (QSet<MediaAction>{MediaAction::Seek, MediaAction::SeekForward, MediaAction::SeekBackward}));
        // The compact view gets the first three controls: previous, play or pause, and next.
        QCOMPARE(state.compactActionIndices, (QList<int>{0, 1, 2}));
        QCOMPARE(state.playing, playing);
        QCOMPARE(state.queueIndex, std::optional<int>(0));
    }

    void modeMapping_data()
    {
        QTest::addColumn<bool>("isShuffle");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("playerValue");
        QTest::addColumn<int>("published");

        // Group shuffle turns the player's shuffle off and is published as None, while group
        // repeat becomes LoopMode::All and is published as All.
        QTest::newRow("shuffle none") << true << int(ShuffleMode::None) << 0 << int(ShuffleMode::None);
        QTest::newRow("shuffle group: off") << true << int(ShuffleMode::Group) << 0 << int(ShuffleMode::None);
        QTest::newRow("shuffle all") << true << int(ShuffleMode::All) << 1 << int(ShuffleMode::All);
        QTest::newRow("repeat none") << false << int(RepeatMode::None) << int(LoopMode::Off) << int(RepeatMode::None);
        QTest::newRow("repeat one") << false << int(RepeatMode::One) << int(LoopMode::One) << int(RepeatMode::One);
        QTest::newRow("repeat group: all")
            << false << int(RepeatMode::Group) << int(LoopMode::All) << int(RepeatMode::All);
        QTest::newRow("repeat all") << false << int(RepeatMode::All) << int(LoopMode::All) << int(RepeatMode::All);
    }

    void modeMapping()
    {
        QFETCH(bool, isShuffle);
        QFETCH(int, mode);
        QFETCH(int, playerValue);
        QFETCH(int, published);

        Fixture f;
        f.loadQueue(3, 0);
        // Start from another setting, so every row is a change.
        if (isShuffle)
            await(f.handler->setShuffleMode(playerValue ? ShuffleMode::None : ShuffleMode::All));
        else
            await(f.handler->setRepeatMode(playerValue == int(LoopMode::Off) ? RepeatMode::One : RepeatMode::None));
        // The spy is created after the setup change, so only the change under test is counted.
        QSignalSpy states(f.handler.get(), &CalyraAudioHandler::playbackStateChanged);

        if (isShuffle) {
            await(f.handler->setShuffleMode(ShuffleMode(mode)));
            // The player's shuffle flag as an int, 0 or 1, is matched against playerValue.
            QCOMPARE(int(f.handler->player().shuffleModeEnabled()), playerValue);
            QCOMPARE(int(f.handler->playbackState().shuffleMode), published);
        } else {
            await(f.handler->setRepeatMode(RepeatMode(mode)));
            QCOMPARE(int(f.handler->player().loopMode()), playerValue);
            QCOMPARE(int(f.handler->playbackState().repeatMode), published);
        }
        QVERIFY(states.count() >= 1);
    }

    // With nothing loaded, mode changes neither emit playbackStateChanged nor alter the published
    // state, which stays default-constructed.
    void rebroadcastWaitsForTheFirstEvent()
    {
        Fixture f;
        QSignalSpy states(f.handler.get(), &CalyraAudioHandler::playbackStateChanged);
        await(f.handler->setRepeatMode(RepeatMode::All));
        await(f.handler->setShuffleMode(ShuffleMode::All));
        QCOMPARE(states.count(), 0);
        QCOMPARE(f.handler->playbackState(), PlaybackState{});
    }

    void endOfQueueStaysCompleted()
    {
        Fixture f;
        f.loadQueue(1, 0);
        await(f.handler->play());
        f.backend->clearCalls();
        // The single item's end must leave the state Completed both at once and after the queued
        // skip has run, and no further load may start.
        f.backend->finishCurrent();
        QCOMPARE(f.handler->playbackState().processingState, ProcessingState::Completed);
        QCoreApplication::processEvents(); // the skip that follows completion runs queued
        QCOMPARE(f.handler->playbackState().processingState, ProcessingState::Completed);
        QVERIFY(f.backend->loads().isEmpty());
    }
};

CALYRA_TEST_GUILESS_MAIN(TestAudioHandler)
#include "tst_audio_handler.moc"
