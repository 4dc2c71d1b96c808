/*
 * Table-driven tests for three free functions of the lyrics feature: lyricsPresentation picks
 * Synced, Plain or Unavailable from a TrackLyrics, activeLyricIndex maps a playback position in
 * milliseconds to a line index, and lyricScrollOffset turns a line index into a scroll offset
 * clamped to the scrollable range.
 */
#include "features/lyrics/lyrics_presentation.h"

#include <QTest>

using namespace calyra;
using namespace std::chrono_literals;

// Registers the enum with the meta-type system so QTest can use it as a data column.
Q_DECLARE_METATYPE(calyra::LyricsPresentation)

class LyricsPresentationTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void choosesWhatToShow_data()
    {
        // A QVariant, so an invalid variant can stand for absent lyrics; it becomes nullopt below.
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<bool>("synced");
        QTest::addColumn<LyricsPresentation>("expected");
        QTest::newRow("timed") << QVariant("[00:01.00]Un") << true << LyricsPresentation::Synced;
        QTest::newRow("plain") << QVariant("Un\n\nDeux") << false << LyricsPresentation::Plain;
        // Marked synced, but no line carries a tag the parser accepts, so the result is
        // Unavailable rather than Plain.
        QTest::newRow("timed text, tags all invalid")
            << QVariant("[ar:Quelqu’un]\n[1:2]x\nsans tag") << true << LyricsPresentation::Unavailable;
        QTest::newRow("blank") << QVariant(" \n\t") << false << LyricsPresentation::Unavailable;
        QTest::newRow("none") << QVariant() << true << LyricsPresentation::Unavailable;
    }

    void choosesWhatToShow()
    {
        QFETCH(QVariant, text);
        QFETCH(bool, synced);
        QFETCH(LyricsPresentation, expected);
        const std::optional<QString> lyrics = text.isValid() ? std::optional(text.toString()) : std::nullopt;
        QCOMPARE(lyricsPresentation(TrackLyrics(lyrics, synced)), expected);
    }

    void activeLineFollowsThePosition_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<int>("expected");
        QTest::newRow("before the first line") << qint64(999) << -1;
        QTest::newRow("on the first line") << qint64(1000) << 0;
        QTest::newRow("between lines") << qint64(2500) << 0;
        QTest::newRow("two lines at one time: the last") << qint64(3000) << 2;
        QTest::newRow("after the last line") << qint64(999'000) << 3;
    }

    void activeLineFollowsThePosition()
    {
        QFETCH(qint64, position);
        QFETCH(int, expected);
        // Worked cases: 999 is before 1000, giving -1; 2500 falls between 1000 and 3000, giving 0;
        // at 3000 two lines share the time and the later one, index 2, wins.
        const QList<LyricLine> lines{{1000ms, "a"}, {3000ms, "b"}, {3000ms, "c"}, {5000ms, "d"}};
        QCOMPARE(activeLyricIndex(lines, position), expected);
    }

    void scrollKeepsTheActiveLineInView_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("maxOffset");
        QTest::addColumn<double>("expected");
        QTest::newRow("first lines stay at the top") << 1 << 1000.0 << 0.0;
        // By the row's formula, index 5 gives 5 × 60 − 80 = 220; index 1 gives −20, raised to 0;
        // index 40 gives 2320, lowered to 1000; with maxOffset 0 the result stays 0.
        QTest::newRow("index × 60 − 80") << 5 << 1000.0 << 220.0;
        QTest::newRow("clamped to the end") << 40 << 1000.0 << 1000.0;
        QTest::newRow("nothing to scroll") << 5 << 0.0 << 0.0;
    }

    void scrollKeepsTheActiveLineInView()
    {
        QFETCH(int, index);
        QFETCH(double, maxOffset);
        QFETCH(double, expected);
        QCOMPARE(lyricScrollOffset(index, maxOffset), expected);
    }
};

CALYRA_TEST_GUILESS_MAIN(LyricsPresentationTest)
#include "tst_lyrics_presentation.moc"
