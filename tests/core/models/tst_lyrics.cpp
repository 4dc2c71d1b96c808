/*
 * Tests the LRC parser, the search for the lyric line active at a playback position, and
 * TrackLyrics, which is read from a JSON record and turns its text into lines. Data tables drive
 * each check. parseLrc results are compared as lists of LyricLine, and the toString overload below
 * prints them when a comparison fails. The synced flag decides how TrackLyrics derives its lines:
 * synced text goes through LRC parsing, while plain text becomes trimmed, non-blank lines at time
 * zero.
 */
#include "core/json/json_value.h"
#include "core/models/json_type_error.h"
#include "core/models/lrc.h"
#include "core/models/track_lyrics.h"

#include <QTest>

using namespace calyra;
using namespace std::chrono_literals;

using Lines = QList<LyricLine>;

namespace calyra {
// QTest finds this overload by argument-dependent lookup to print a LyricLine in a failed
// comparison, so it must sit in namespace calyra. It returns a qstrdup buffer, which QTest
// releases with delete[].
char *toString(const LyricLine &line)
{
    return qstrdup(QStringLiteral("[%1 ms] %2").arg(line.time.count()).arg(line.text).toUtf8().constData());
}
} // namespace calyra

class LyricsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parsesLrc_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Lines>("expected");

        // Minutes and seconds give the whole part, and the fraction is scaled by its digit count:
        // ".5" is tenths, so 01:02.5 is 62000 + 500 = 62500 ms.
        QTest::newRow("tenths") << "[01:02.5]Hello" << Lines{{62'500ms, "Hello"}};
        // A colon may also set off the fraction: 01:02:05 is 62 s plus 05 hundredths, giving 62050
        // ms. The space after the tag is dropped.
        QTest::newRow("colon fraction, space before text") << "[01:02:05] Hi" << Lines{{62'050ms, "Hi"}};
        QTest::newRow("one-digit minutes, no fraction") << "[1:02]x" << Lines{{62'000ms, "x"}};
        // Seconds need exactly two digits. A tag that breaks the pattern leaves its line out of
        // the result.
        QTest::newRow("one-digit seconds") << "[01:2]x" << Lines{};
        QTest::newRow("one fraction digit") << "[00:01.5]a" << Lines{{1500ms, "a"}};
        QTest::newRow("two fraction digits") << "[00:01.05]a" << Lines{{1050ms, "a"}};
        QTest::newRow("two fraction digits, tens") << "[00:01.12]a" << Lines{{1120ms, "a"}};
        QTest::newRow("three fraction digits") << "[00:01.123]a" << Lines{{1123ms, "a"}};
        // One to three fraction digits are accepted; four reject the line.
        QTest::newRow("four fraction digits") << "[00:01.1234]a" << Lines{};
        // Minutes take up to three digits: 123 × 60000 = 7380000 ms. Four digits reject the line.
        QTest::newRow("three-digit minutes") << "[123:00]a" << Lines{{7'380'000ms, "a"}};
        QTest::newRow("four-digit minutes") << "[1234:00]a" << Lines{};
        // Seconds are not range-checked: 00:75 gives 75000 ms.
        QTest::newRow("seconds past 59 add up") << "[00:75]a" << Lines{{75'000ms, "a"}};
        // A timed line with empty or whitespace-only text is dropped.
        QTest::newRow("tag without words") << "[00:01]\n[00:02]   \n[00:03]x" << Lines{{3000ms, "x"}};
        // Metadata tags do not match the time pattern and are skipped, and the offset tag does not
        // shift later times.
        QTest::newRow("metadata tags") << "[ar:Someone]\n[offset:+100]\n[00:01]x" << Lines{{1000ms, "x"}};
        // The tag must open the line after trimming; text before it, or no tag at all, drops the
        // line.
        QTest::newRow("untimed text") << "plain words\nx[00:01]y\n[00:02]z" << Lines{{2000ms, "z"}};
        QTest::newRow("surrounding space trimmed")
            << "   [00:01]   padded words \t " << Lines{{1000ms, "padded words"}};
        QTest::newRow("only the first tag is read")
            << "[00:01.00][00:05.00]Chorus" << Lines{{1000ms, "[00:05.00]Chorus"}};
        // Lines come out ordered by time, not by their order in the input.
        QTest::newRow("sorted by time") << "[00:03]c\n[00:01]a\n[01:00]d\n[00:02]b"
                                        << Lines{{1000ms, "a"}, {2000ms, "b"}, {3000ms, "c"}, {60'000ms, "d"}};
        QTest::newRow("windows line endings") << "[00:01]one\r\n[00:02]two\r\n"
                                              << Lines{{1000ms, "one"}, {2000ms, "two"}};
        QTest::newRow("blank lines") << "\n\n[00:01]a\n\n   \n[00:02]b\n" << Lines{{1000ms, "a"}, {2000ms, "b"}};
        QTest::newRow("empty") << "" << Lines{};
    }

    void parsesLrc()
    {
        QFETCH(QString, text);
        QFETCH(Lines, expected);
        QCOMPARE(parseLrc(text), expected);
    }

    void activeLine_data()
    {
        // Two lines share 2000 ms. Position 2000 must select the later of them, index 2, so the
        // search returns the last line at or before the position, and -1 before the first line.
        const Lines lines{{1000ms, "a"}, {2000ms, "b"}, {2000ms, "b2"}, {5000ms, "c"}};
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<int>("expected");
        QTest::newRow("no lines") << Lines{} << qint64(1000) << -1;
        QTest::newRow("at zero") << lines << qint64(0) << -1;
        QTest::newRow("just before the first") << lines << qint64(999) << -1;
        QTest::newRow("at the first") << lines << qint64(1000) << 0;
        QTest::newRow("just before the second") << lines << qint64(1999) << 0;
        QTest::newRow("same time: the last of them") << lines << qint64(2000) << 2;
        QTest::newRow("at the last") << lines << qint64(5000) << 3;
        QTest::newRow("long after") << lines << qint64(10'000'000) << 3;
        // A line at time 0 is active at position 0, so a line whose time equals the position
        // counts.
        QTest::newRow("line at zero") << Lines{{0ms, "a"}, {10ms, "b"}} << qint64(0) << 0;
    }

    void activeLine()
    {
        QFETCH(Lines, lines);
        QFETCH(qint64, positionMs);
        QTEST(activeLyricLine(lines, positionMs), "expected");
    }

    void readsLyricsRecord_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<std::optional<QString>>("lyrics");
        QTest::addColumn<bool>("synced");
        // Only a JSON boolean sets synced: the string "true" and the number 1 leave it false.
        // lyrics is an optional string, and both null and a missing key give nullopt.
        QTest::newRow("synced") << QByteArray(R"({"lyrics":"[00:01]a","synced":true})")
                                << std::optional<QString>("[00:01]a") << true;
        QTest::newRow("string true is not synced")
            << QByteArray(R"({"lyrics":"x","synced":"true"})") << std::optional<QString>("x") << false;
        QTest::newRow("number 1 is not synced") << QByteArray(R"({"synced":1})") << std::optional<QString>() << false;
        QTest::newRow("nulls") << QByteArray(R"({"lyrics":null,"synced":null})") << std::optional<QString>() << false;
        QTest::newRow("empty") << QByteArray("{}") << std::optional<QString>() << false;
    }

    void readsLyricsRecord()
    {
        QFETCH(QByteArray, json);
        const TrackLyrics lyrics = TrackLyrics::fromJson(JsonValue::parse(json));
        QTEST(lyrics.lyrics(), "lyrics");
        QTEST(lyrics.synced(), "synced");
    }

    void lyricsOfWrongKindFail()
    {
        // Lyrics present as a number or an array throws, and so does a top-level value that is not
        // an object; null lyrics is accepted, as the readsLyricsRecord rows show.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, TrackLyrics::fromJson(JsonValue::parse(R"({"lyrics":3})")));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, TrackLyrics::fromJson(JsonValue::parse(R"({"lyrics":["a"]})")));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, TrackLyrics::fromJson(JsonValue::parse("null")));
    }

    void derivedLines_data()
    {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<bool>("synced");
        QTest::addColumn<bool>("hasLyrics");
        QTest::addColumn<Lines>("lines");
        // hasLyrics is false for absent or whitespace-only text, whatever the flag. Otherwise it
        // is true even when no timed line parses, as the last row shows with an empty lines list.
        QTest::newRow("absent") << std::optional<QString>() << false << false << Lines{};
        QTest::newRow("absent synced") << std::optional<QString>() << true << false << Lines{};
        QTest::newRow("blank") << std::optional<QString>(" \n\t\r\n ") << false << false << Lines{};
        // Plain text is split at \n and \r\n, and each line is trimmed. Blank lines are dropped,
        // and every line gets time 0.
        QTest::newRow("plain stanzas") << std::optional<QString>("  First line \r\nSecond\n\n\n  \nThird") << false
                                       << true << Lines{{0ms, "First line"}, {0ms, "Second"}, {0ms, "Third"}};
        // Without the synced flag, LRC tags are not parsed and stay in the text.
        QTest::newRow("plain keeps tags as text")
            << std::optional<QString>("[00:01]a") << false << true << Lines{{0ms, "[00:01]a"}};
        QTest::newRow("synced") << std::optional<QString>("[00:02]b\n[00:01]a") << true << true
                                << Lines{{1000ms, "a"}, {2000ms, "b"}};
        QTest::newRow("synced without valid tags")
            << std::optional<QString>("just words\n[ar:Someone]") << true << true << Lines{};
    }

    void derivedLines()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(bool, synced);
        // Builds TrackLyrics straight from text and flag, without going through JSON.
        const TrackLyrics lyrics(text, synced);
        QTEST(lyrics.hasLyrics(), "hasLyrics");
        QTEST(lyrics.lines(), "lines");
    }
};

CALYRA_TEST_GUILESS_MAIN(LyricsTest)
#include "tst_lyrics.moc"
