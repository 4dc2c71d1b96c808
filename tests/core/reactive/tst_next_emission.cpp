/*
 * Tests nextEmission and nextValue, which are awaitables that finish on the next emission of a
 * signal. Emitter's pingListeners counts the connections to pinged. With it the tests check that a
 * waiter connects once it is awaiting and disconnects after the first emission or after its time
 * limit. They also check that resumption goes through the waiting thread's event loop and not
 * through the emitting call.
 */
#include "core/reactive/next_emission.h"
#include "support/await.h"

#include <QTest>
#include <QThread>

#include <thread>

using namespace calyra;

namespace {

class Emitter : public QObject
{
    Q_OBJECT

public:
    [[nodiscard]] int pingListeners() const { return receivers(SIGNAL(pinged())); }

Q_SIGNALS:
    void pinged();
    void answered(bool accepted);
};

} // namespace

class NextEmissionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The case that freed the waiter twice: two emissions before the event loop runs again.
    void resumesOnceFromTheEventLoopWhenTheSignalFiresTwice()
    {
        Emitter emitter;
        int resumed = 0;
        // The lambda takes emitter and resumed as parameters rather than capturing them.
        // Parameters are copied into the coroutine frame, while captures would live in the
        // temporary lambda object, which is destroyed once this statement ends.
        auto waiting = [](Emitter *emitter, int *resumed) -> QCoro::Task<> {
            co_await nextEmission(emitter, &Emitter::pinged);
            ++*resumed;
        }(&emitter, &resumed);
        QCOMPARE(emitter.pingListeners(), 1);

        Q_EMIT emitter.pinged();
        Q_EMIT emitter.pinged();
        // The first emission already disconnects, so the second one reaches no listener.
        QCOMPARE(emitter.pingListeners(), 0);
        QCOMPARE(resumed, 0); // not from inside the emission

        test::await(std::move(waiting));
        QCOMPARE(resumed, 1);
    }

    void carriesTheFirstEmissionsValue()
    {
        Emitter emitter;
        // Only the first emission's argument is delivered; the false that follows is ignored.
        auto answer = nextValue(&emitter, &Emitter::answered);
        Q_EMIT emitter.answered(true);
        Q_EMIT emitter.answered(false);
        QCOMPARE(test::await(std::move(answer)), true);
    }

    void withALimitTellsWhetherTheSignalCame()
    {
        Emitter emitter;
        // With a time limit the result is a bool: true if the signal came in time.
        auto came = nextEmission(&emitter, &Emitter::pinged, std::chrono::milliseconds(5000));
        Q_EMIT emitter.pinged();
        QCOMPARE(test::await(std::move(came)), true);

        auto silent = nextEmission(&emitter, &Emitter::pinged, std::chrono::milliseconds(20));
        // After 20 ms with no emission the result is false, and the connection is removed.
        QCOMPARE(test::await(std::move(silent)), false);
        Q_EMIT emitter.pinged(); // too late: reaches nothing
        QCOMPARE(emitter.pingListeners(), 0);
    }

    void aSignalFromAnotherThreadResumesTheWaitersThread()
    {
        Emitter emitter;
        QThread *resumedOn = nullptr;
        auto waiting = [](Emitter *emitter, QThread **resumedOn) -> QCoro::Task<> {
            co_await nextEmission(emitter, &Emitter::pinged);
            *resumedOn = QThread::currentThread();
        }(&emitter, &resumedOn);

        // The emission comes from a separate thread and is joined before awaiting. The waiter must
        // still resume on the test thread.
        std::thread([&emitter] { Q_EMIT emitter.pinged(); }).join();
        test::await(std::move(waiting));
        QCOMPARE(resumedOn, QThread::currentThread());
    }
};

CALYRA_TEST_GUILESS_MAIN(NextEmissionTest)
#include "tst_next_emission.moc"
