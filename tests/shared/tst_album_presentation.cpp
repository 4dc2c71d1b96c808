/*
 * Checks the one-line album summary and the shuffled copy of a track list, on albums built
 * directly from their field structs. The summary rows give an album's stated track count and
 * duration separately from the tracks it carries, so a row can make them disagree. QFETCH hands
 * each row's Album to albumSummary, and the resulting text is compared word for word.
 */
#include "features/catalog/album_presentation.h"

#include <QTest>

#include <algorithm>

using namespace calyra;

namespace {

// Gives each of the count tracks the id "t0", "t1" and so on, in order, and the same duration; a
// count of zero gives an empty list.
QList<Track> tracks(int count, qint64 durationMs = 0)
{
    QList<Track> list;
    for (int i = 0; i < count; ++i) {
        Track::Fields fields;
        fields.id = QStringLiteral("t%1").arg(i);
        fields.durationMs = durationMs;
        list << Track(fields);
    }
    return list;
}

// The number of carried tracks is set apart from the stated trackCount, so the count and the list
// can differ.
Album album(int carried, qint64 trackCount, qint64 durationMs, qint64 trackDurationMs = 0)
{
    Album::Fields fields;
    fields.id = QStringLiteral("a");
    fields.trackCount = trackCount;
    fields.durationMs = durationMs;
    fields.tracks = tracks(carried, trackDurationMs);
    return Album(fields);
}

QStringList ids(const QList<Track> &list)
{
    QStringList out;
    for (const Track &t : list)
        out << t.id();
    return out;
}

} // namespace

// Registering Album lets QTest use it as a data column type in summary_data.
Q_DECLARE_METATYPE(Album)

class AlbumPresentationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void summary_data()
    {
        QTest::addColumn<Album>("album");
        QTest::addColumn<QString>("summary");
        QTest::newRow("count of the album without tracks") << album(0, 12, 0) << "12 pistes • 0:00";
        // 3 tracks of 65000 ms are 195000 ms, which is 3:15, while the album itself states 10
        // tracks and 0 ms.
        QTest::newRow("carried tracks win over the count") << album(3, 10, 0, 65'000) << "3 pistes • 3:15";
        // 200000 ms is 3 minutes 20 seconds.
        QTest::newRow("one track stays plural") << album(1, 1, 200'000) << "1 pistes • 3:20";
    }
    void summary()
    {
        QFETCH(Album, album);
        QFETCH(QString, summary);
        QCOMPARE(albumSummary(album), summary);
    }

    void shuffledCopyKeepsTheTracksAndTheOriginal()
    {
        const QList<Track> original = tracks(5);
        QStringList seen;
        bool reordered = false;
        // Five tracks stay in order by chance once in 120; twenty tries make that all but impossible.
        for (int i = 0; i < 20 && !reordered; ++i) {
            const QList<Track> copy = shuffledCopy(original);
            // Sorting the ids and comparing them with the originals shows the copy has exactly the
            // same tracks, none lost or repeated.
            QStringList sorted = ids(copy);
            std::sort(sorted.begin(), sorted.end());
            QCOMPARE(sorted, ids(original));
            reordered = ids(copy) != ids(original);
        }
        QVERIFY(reordered);
        // The source list must still be in its first order, so the shuffle worked on a copy.
        QCOMPARE(ids(original), (QStringList{"t0", "t1", "t2", "t3", "t4"}));
    }
};

CALYRA_TEST_GUILESS_MAIN(AlbumPresentationTest)
#include "tst_album_presentation.moc"
