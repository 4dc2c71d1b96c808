/*
 * Checks the MPRIS helpers against fixed expectations: how a track id becomes a D-Bus object path,
 * which keys the metadata map holds, how repeat modes map to loop status strings and back, and how
 * PositionJump tells a seek apart from playback moving on. The path cases show the escaping: each
 * character outside [A-Za-z0-9] becomes an underscore and two lowercase hex digits per UTF-8 byte,
 * and the underscore itself is escaped so that escaped output cannot match a literal id.
 */
#include "app/desktop/mpris_metadata.h"
#include "app/desktop/position_jump.h"

#include <QDBusObjectPath>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace calyra;
using namespace std::chrono_literals;

class MprisMetadataTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void trackPathIsValidAndOnePerId_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << "abc123"
                               << "/org/calyra/Calyra/track/abc123";
        // '-' is byte 0x2d and '.' is 0x2e, so "t-1.2" becomes t_2d1_2e2.
        QTest::newRow("dash and dot") << "t-1.2"
                                      << "/org/calyra/Calyra/track/t_2d1_2e2";
        // A literal "_2d" in the id is written _5f2d, which keeps it apart from an escaped dash.
        QTest::newRow("underscore is escaped too") << "a_2d"
                                                   << "/org/calyra/Calyra/track/a_5f2d";
        QTest::newRow("slash cannot add an element") << "../x"
                                                     << "/org/calyra/Calyra/track/_2e_2e_2fx";
        QTest::newRow("non-ASCII by UTF-8 bytes") << QString::fromUtf8("é") << "/org/calyra/Calyra/track/_c3_a9";
        QTest::newRow("uuid") << "0f8e-AB"
                              << "/org/calyra/Calyra/track/0f8e_2dAB";
        // An empty id maps to the MPRIS NoTrack path rather than to an empty element under track/.
        QTest::newRow("no id") << ""
                               << "/org/mpris/MediaPlayer2/TrackList/NoTrack";
    }

    void trackPathIsValidAndOnePerId()
    {
        QFETCH(QString, id);
        QFETCH(QString, path);
        const QDBusObjectPath made = mpris::trackPath(id);
        QCOMPARE(made.path(), path);
        // D-Bus object path grammar: one or more slash-led elements of [A-Za-z0-9_], with no
        // trailing slash. It is static so the pattern is compiled once for all rows.
        static const QRegularExpression valid(QStringLiteral("^(/[A-Za-z0-9_]+)+$"));
        QVERIFY(valid.match(made.path()).hasMatch());
    }

    void distinctIdsGiveDistinctPaths()
    {
        // Pairs such as "a-b" and "a_2db", or "a_b" and "a b", would collide under a looser
        // escape. A set of the same size as the list proves that all eight paths differ.
        const QStringList ids{"a-b", "a_2db", "a.b", "a_b", "ab", "a b", "a/b", "a%2db"};
        QSet<QString> paths;
        for (const QString &id : ids)
            paths.insert(mpris::trackPath(id).path());
        QCOMPARE(paths.size(), ids.size());
    }

    void metadataOfAnItem()
    {
        MediaItem item;
        item.id = QStringLiteral("t-7");
        item.title = QStringLiteral("Song");
        item.artist = QStringLiteral("Band");
        item.album = QStringLiteral("Record");
        // The length is given in milliseconds. 215'500 ms is expected back as 215'500'000 µs, that
        // is, multiplied by 1000.
        const QVariantMap map = mpris::metadata(item, 215'500, QStringLiteral("/tmp/c c/cover.png"));
        QCOMPARE(map.value("mpris:trackid").value<QDBusObjectPath>(), mpris::trackPath("t-7"));
        // The value must be a qint64 and not any other integer type.
        QCOMPARE(map.value("mpris:length").metaType(), QMetaType::fromType<qint64>());
        QCOMPARE(map.value("mpris:length").toLongLong(), 215'500'000);
        QCOMPARE(map.value("xesam:title").toString(), "Song");
        QCOMPARE(map.value("xesam:artist").toStringList(), QStringList{"Band"});
        QCOMPARE(map.value("xesam:album").toString(), "Record");
        // The space in the cover path is percent-encoded in the file URL.
        QCOMPARE(map.value("mpris:artUrl").toString(), "file:///tmp/c%20c/cover.png");
    }

    void metadataLeavesOutWhatIsUnknown()
    {
        MediaItem bare;
        bare.id = QStringLiteral("x");
        bare.title = QStringLiteral("Only a title");
        // A zero length and an empty art path, with no artist or album set, each leave their key
        // out.
        const QVariantMap map = mpris::metadata(bare, 0, {});
        // QVariantMap keeps its keys sorted, so the expected list is given in sorted order.
        QCOMPARE(map.keys(), (QStringList{"mpris:trackid", "xesam:title"}));

        // With no item, only the NoTrack id is kept, even though a length and an art path are
        // passed.
        const QVariantMap none = mpris::metadata(std::nullopt, 1000, QStringLiteral("/tmp/x.png"));
        QCOMPARE(none.keys(), QStringList{"mpris:trackid"});
        QCOMPARE(none.value("mpris:trackid").value<QDBusObjectPath>().path(), QString(mpris::noTrackPath));
    }

    void loopStatusMapping_data()
    {
        QTest::addColumn<RepeatMode>("mode");
        QTest::addColumn<QString>("status");
        QTest::addColumn<RepeatMode>("back");
        QTest::newRow("none") << RepeatMode::None << "None" << RepeatMode::None;
        QTest::newRow("one") << RepeatMode::One << "Track" << RepeatMode::One;
        QTest::newRow("all") << RepeatMode::All << "Playlist" << RepeatMode::All;
        // Group has no MPRIS counterpart. It is shown as Playlist, and reading Playlist back gives
        // All, so this row does not round-trip.
        QTest::newRow("group plays the queue round") << RepeatMode::Group << "Playlist" << RepeatMode::All;
    }

    void loopStatusMapping()
    {
        QFETCH(RepeatMode, mode);
        QFETCH(QString, status);
        QFETCH(RepeatMode, back);
        QCOMPARE(mpris::loopStatus(mode), status);
        QCOMPARE(mpris::repeatModeOf(status), std::optional<RepeatMode>(back));
    }

    void unknownLoopStatusIsRefused()
    {
        // Matching is exact and case-sensitive: wrong case, an empty string and a trailing space
        // are all refused.
        for (const char *status : {"", "none", "track", "All", "Playlist "})
            QVERIFY2(!mpris::repeatModeOf(QString::fromLatin1(status)), status);
    }

    // Position readings at times (ms): a seek shows as a jump, playback moving on does not.
    void positionJump_data()
    {
        QTest::addColumn<bool>("playing");
        QTest::addColumn<double>("rate");
        QTest::addColumn<qint64>("afterMs");
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<bool>("jumped");
        // Anchored at position 10 000 at time 0.
        QTest::newRow("playing on") << true << 1.0 << qint64(5000) << qint64(15'000) << false;
        // The expected position is 15'000, and a reading 700 ms short still counts as playback.
        QTest::newRow("playing, a little late") << true << 1.0 << qint64(5000) << qint64(14'300) << false;
        QTest::newRow("playing, seek forward") << true << 1.0 << qint64(5000) << qint64(60'000) << true;
        // After 200 ms the expected position is 10'200, so a reading of 0 is a jump.
        QTest::newRow("playing, seek back") << true << 1.0 << qint64(200) << qint64(0) << true;
        QTest::newRow("paused, same place") << false << 1.0 << qint64(9000) << qint64(10'000) << false;
        QTest::newRow("paused, seek") << false << 1.0 << qint64(9000) << qint64(19'000) << true;
        // At rate 2, 5000 ms of playback advances 10'000 ms, so 20'000 is on time.
        QTest::newRow("double rate") << true << 2.0 << qint64(5000) << qint64(20'000) << false;
    }

    void positionJump()
    {
        QFETCH(bool, playing);
        QFETCH(double, rate);
        QFETCH(qint64, afterMs);
        QFETCH(qint64, positionMs);
        QFETCH(bool, jumped);
        PositionJump jump;
        // Arguments are the position, the time of that reading, whether playing, and the rate.
        jump.anchor(10'000, 0, playing, rate);
        QCOMPARE(jump.moved(positionMs, afterMs), jumped);
        // The reading is the new starting point.
        QVERIFY(!jump.moved(positionMs + (playing ? qint64(1000 * rate) : 0), afterMs + 1000));
    }
};

CALYRA_TEST_GUILESS_MAIN(MprisMetadataTest)
#include "tst_mpris_metadata.moc"
