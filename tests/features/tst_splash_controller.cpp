/*
 * Tests that the splash controller, over a bootstrap data source that already holds a value, runs
 * the palette sync, then the startup update check, then goes home once. Each step is a passThrough
 * coroutine that logs its start, waits on its own Gate until the test releases it and logs its
 * end, so a test can see which step is pending. Visit supplies these steps, counts moves home and
 * retries by invalidating the bootstrap.
 */
#include "core/reactive/next_emission.h"
#include "features/bootstrap/splash_controller.h"
#include "support/await.h"

#include <QSignalSpy>
#include <QStringList>
#include <QTest>

using namespace calyra;

namespace {

// A step that completes when the test opens it.
class Gate : public QObject
{
    Q_OBJECT
public:
    // Once set, later steps pass without waiting, so a gate opened before its step starts does not
    // block it.
    bool open = false;
    void release()
    {
        open = true;
        Q_EMIT opened();
    }
Q_SIGNALS:
    void opened();
};

// Waits for opened only while the gate is closed, since an emission before the wait began would be
// missed.
QCoro::Task<> passThrough(Gate *gate, QStringList *log, QString name)
{
    log->append(name + QStringLiteral(" started"));
    if (!gate->open)
        co_await nextEmission(gate, &Gate::opened);
    log->append(name + QStringLiteral(" done"));
}

// A splash visit over a bootstrap that is already there, with steps the test releases.
struct Visit
{
    // Always yields a default config; tests wait for hasValue before building the controller.
    DataSource<BootstrapConfig> bootstrap{[]() -> QCoro::Task<BootstrapConfig> { co_return BootstrapConfig(); }};
    Gate palette;
    Gate update;
    QStringList log;
    int wentHome = 0;

    SplashController::Steps steps()
    {
        return {
            .syncPalette = [this] { return passThrough(&palette, &log, QStringLiteral("palette")); },
            .startupUpdateCheck = [this](QObject *) { return passThrough(&update, &log, QStringLiteral("update")); },
            .goHome =
                [this] {
                    ++wentHome;
                    log.append(QStringLiteral("home"));
                },
            .retry = [this] { bootstrap.invalidate(); },
        };
    }
};

} // namespace

class SplashControllerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Three log entries mean the palette sync is done and the update check started; a later
    // refresh with data must neither rerun the palette sync nor go home again.
    void syncsThePaletteThenChecksForUpdatesThenGoesHomeOnce()
    {
        Visit visit;
        QTRY_VERIFY(visit.bootstrap.hasValue());
        SplashController splash(visit.bootstrap, visit.steps());
        QCOMPARE(splash.view(), QStringLiteral("data"));

        QTRY_COMPARE(visit.log, QStringList{QStringLiteral("palette started")});
        visit.palette.release();
        QTRY_COMPARE(visit.log.size(), 3);
        QCOMPARE(visit.log.last(), QStringLiteral("update started"));
        visit.update.release();
        QTRY_COMPARE(visit.wentHome, 1);

        // Later changes with data go nowhere.
        test::await(visit.bootstrap.refresh());
        QTest::qWait(0);
        QCOMPARE(visit.wentHome, 1);
        QCOMPARE(visit.log.count(QStringLiteral("palette started")), 1);
    }

    // Invalidating while the palette sync waits rebuilds the data; the controller goes home at
    // once, and the first continuation, released afterwards, must not go home a second time.
    void aSecondContinuationGoesHomeWithoutWaiting()
    {
        Visit visit;
        QTRY_VERIFY(visit.bootstrap.hasValue());
        SplashController splash(visit.bootstrap, visit.steps());
        QTRY_COMPARE(visit.log.size(), 1); // the palette sync waits

        visit.bootstrap.invalidate(); // rebuilt with data meanwhile
        QTRY_COMPARE(visit.wentHome, 1);
        visit.palette.release();
        visit.update.release();
        QTRY_VERIFY(visit.log.contains(QStringLiteral("update done")));
        QTest::qWait(0);
        QCOMPARE(visit.wentHome, 1);
    }

    // The update gate is opened beforehand so both steps end once the palette is released, but a
    // hidden splash never goes home.
    void aScreenNoLongerShownStaysPut()
    {
        Visit visit;
        visit.update.open = true;
        QTRY_VERIFY(visit.bootstrap.hasValue());
        SplashController splash(visit.bootstrap, visit.steps());
        QTRY_COMPARE(visit.log.size(), 1);
        splash.setShown(false);
        visit.palette.release();
        QTRY_VERIFY(visit.log.contains(QStringLiteral("update done")));
        QTest::qWait(0);
        QCOMPARE(visit.wentHome, 0);
    }
};

CALYRA_TEST_GUILESS_MAIN(SplashControllerTest)
#include "tst_splash_controller.moc"
