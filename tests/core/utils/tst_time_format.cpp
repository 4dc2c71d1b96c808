/*
 * Checks the time formatters against tables of millisecond counts. formatMs and formatDuration
 * must both give minutes and two-digit seconds, with fractions dropped, no hours field however
 * long, and negatives shown as 0:00. formatPlaybackTime adds an hours field from one hour on.
 */
#include "core/utils/time_format.h"

#include <QTest>

using namespace calyra;
using namespace std::chrono_literals;

class TimeFormatTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void formatsMinutesAndPaddedSeconds_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << qint64(0) << "0:00";
        QTest::newRow("under a second") << qint64(999) << "0:00";
        // 65,400 ms is 65 s plus 400 ms. The 400 ms is dropped rather than rounded, so the result
        // is 1 minute 5 seconds.
        QTest::newRow("seconds are truncated") << qint64(65'400) << "1:05";
        QTest::newRow("one ms under a minute") << qint64(59'999) << "0:59";
        QTest::newRow("exactly a minute") << qint64(60'000) << "1:00";
        QTest::newRow("two digit seconds") << qint64(10 * 60'000 + 42'000) << "10:42";
        QTest::newRow("one hour has no hours field") << qint64(3'600'000) << "60:00";
        QTest::newRow("75 minutes") << qint64(75 * 60'000) << "75:00";
        // 1000 hours is 3.6e9 ms, which does not fit in a 32-bit int, so the first factor is
        // widened before multiplying. The minutes simply keep growing, to 60000.
        QTest::newRow("very long") << qint64(1000) * 60 * 60 * 1000 << "60000:00";
        QTest::newRow("negative shows zero") << qint64(-5'000) << "0:00";
    }

    void formatsMinutesAndPaddedSeconds()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, expected);
        QCOMPARE(formatMs(ms), expected);
        // Both entry points run on the same row, so a raw count and a chrono duration must format
        // alike.
        QCOMPARE(formatDuration(std::chrono::milliseconds(ms)), expected);
    }

    void playbackTimeGainsHoursFromOneHour_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << qint64(0) << "0:00";
        QTest::newRow("negative") << qint64(-1) << "0:00";
        QTest::newRow("just under an hour") << qint64(3'599'999) << "59:59";
        QTest::newRow("one hour") << qint64(3'600'000) << "1:00:00";
        QTest::newRow("padded minutes and seconds") << qint64(3'600'000 + 5 * 60'000 + 7'000) << "1:05:07";
        // Hours are not padded, and the trailing 999 ms is truncated away.
        QTest::newRow("many hours") << qint64(12) * 3'600'000 + 59 * 60'000 + 59'999 << "12:59:59";
    }

    void playbackTimeGainsHoursFromOneHour()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, expected);
        QCOMPARE(formatPlaybackTime(ms), expected);
    }
};

CALYRA_TEST_GUILESS_MAIN(TimeFormatTest)
#include "tst_time_format.moc"
