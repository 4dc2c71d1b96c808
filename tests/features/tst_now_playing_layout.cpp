/*
 * Table-driven Qt tests for two pure functions of the now-playing screen: the artwork side chosen
 * for a window size, and the repeat mode that follows a given one. Each _data slot lists named
 * rows, and its matching slot fetches one row and compares a single call's result with it.
 */
#include "features/player/now_playing_layout.h"

#include <QTest>

using namespace calyra;

class NowPlayingLayoutTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Row names give the rule each row exercises. For example, 1100×720 gives 0.38 × 720 = 273.6,
    // and a 300-wide window gives 300 − 64 = 236. Floors of 180 and 160 and caps of 420 and 320
    // bound the result.
    void artworkTakesTheSmallerCandidate_data()
    {
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<double>("expected");
        QTest::newRow("desktop, tall: the height caps it at 320") << QSizeF(1400, 1200) << 320.0;
        QTest::newRow("desktop, short: 0.38 × height") << QSizeF(1100, 720) << 273.6;
        QTest::newRow("narrow: width − 64") << QSizeF(300, 1200) << 236.0;
        QTest::newRow("very narrow: at least 180") << QSizeF(200, 1200) << 180.0;
        QTest::newRow("below desktop, wide: at most 420 then 320") << QSizeF(1000, 2000) << 320.0;
        QTest::newRow("very short: at least 160") << QSizeF(1400, 300) << 160.0;
    }

    void artworkTakesTheSmallerCandidate()
    {
        QFETCH(QSizeF, window);
        QFETCH(double, expected);
        // QCOMPARE on doubles compares fuzzily, so 273.6 need not match bit for bit.
        QCOMPARE(NowPlayingLayout::artworkSide(window), expected);
    }

    void repeatCycles_data()
    {
        QTest::addColumn<RepeatMode>("current");
        QTest::addColumn<RepeatMode>("next");
        QTest::newRow("none → all") << RepeatMode::None << RepeatMode::All;
        QTest::newRow("all → one") << RepeatMode::All << RepeatMode::One;
        QTest::newRow("one → none") << RepeatMode::One << RepeatMode::None;
        // Group is outside the None → All → One cycle and falls back to None.
        QTest::newRow("group → none") << RepeatMode::Group << RepeatMode::None;
    }

    void repeatCycles()
    {
        QFETCH(RepeatMode, current);
        QFETCH(RepeatMode, next);
        QCOMPARE(nextRepeatMode(current), next);
    }
};

CALYRA_TEST_GUILESS_MAIN(NowPlayingLayoutTest)
#include "tst_now_playing_layout.moc"
