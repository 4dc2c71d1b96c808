/*
 * Checks three list models, for tracks, albums and playlists, by filling each through its setter
 * and reading values back by role name, the way QML does, through roleValue. The track and album
 * helpers build inputs whose fields differ from one another, so each role read can be traced to
 * exactly one field. Three tests attach a QAbstractItemModelTester, which fails the test if a
 * reset breaks the item-model contract. Signal spies count modelReset and countChanged to show
 * when the count signal fires.
 */
#include "core/models/album_list_model.h"
#include "core/models/playlist_list_model.h"
#include "core/models/track_list_model.h"
#include "support/test_tracks.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace calyra;
using namespace calyra::test;

namespace {

// Builds a track through makeTrack with the given album and duration and a fixed cover file. The
// track is a favourite only when its id is "fav", which the isFavorite row of trackRoles relies
// on.
Track track(const QString &id, qint64 durationMs, std::optional<QString> album = std::nullopt)
{
    return makeTrack(id, [&](Track::Fields &fields) {
        fields.album = std::move(album);
        fields.coverFile = QStringLiteral("c.jpg");
        fields.durationMs = durationMs;
        fields.isFavorite = id == QLatin1String("fav");
    });
}

// Builds an album whose trackCount comes from the size of the list and whose durationMs is set
// separately. This lets the tests tell a stored total apart from one taken from the tracks.
Album album(const QString &id, const QString &title, qint64 durationMs, QList<Track> tracks)
{
    Album::Fields fields;
    fields.id = id;
    fields.title = title;
    fields.artist = QStringLiteral("Duo");
    fields.coverUrl = QStringLiteral("https://h/c.jpg");
    fields.trackCount = tracks.size();
    fields.durationMs = durationMs;
    fields.tracks = std::move(tracks);
    return Album(fields);
}

// The value of `roleName` in `row`, looked up through roleNames() as QML does.
QVariant roleValue(const QAbstractItemModel &model, int row, const QByteArray &roleName)
{
    // key() returns -1 when no role has this name, so an unknown name yields a marker string
    // rather than a read of role -1. The QCOMPARE failure then shows that the role is missing.
    const int role = model.roleNames().key(roleName, -1);
    if (role < 0)
        return QVariant(QStringLiteral("<no such role>"));
    return model.data(model.index(row, 0), role);
}

} // namespace

class ListModelsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row names one role of the second track that trackRoles sets. coverUrl and streamUrl
    // were never set, and the model reports them as null QStrings rather than as invalid variants.
    void trackRoles_data()
    {
        QTest::addColumn<QByteArray>("role");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("id") << QByteArray("id") << QVariant(QStringLiteral("fav"));
        QTest::newRow("title") << QByteArray("title") << QVariant(QStringLiteral("FAV"));
        QTest::newRow("artist") << QByteArray("artist") << QVariant(QStringLiteral("Artist"));
        QTest::newRow("album") << QByteArray("album") << QVariant(QStringLiteral("Disc"));
        QTest::newRow("coverFile") << QByteArray("coverFile") << QVariant(QStringLiteral("c.jpg"));
        QTest::newRow("absent coverUrl is empty") << QByteArray("coverUrl") << QVariant(QString());
        QTest::newRow("absent streamUrl is empty") << QByteArray("streamUrl") << QVariant(QString());
        QTest::newRow("durationMs") << QByteArray("durationMs") << QVariant(qint64(65400));
        // 65400 ms is 65.4 s, shown as minutes and two-digit seconds with the fraction dropped:
        // 1:05.
        QTest::newRow("durationText") << QByteArray("durationText") << QVariant(QStringLiteral("1:05"));
        QTest::newRow("isFavorite") << QByteArray("isFavorite") << QVariant(true);
    }
    void trackRoles()
    {
        QFETCH(QByteArray, role);
        QFETCH(QVariant, expected);
        TrackListModel model;
        // Row 1 is read, so each value must come from the second track; the first track has a zero
        // duration and no album.
        model.setTracks({track(QStringLiteral("a"), 0), track(QStringLiteral("fav"), 65400, QStringLiteral("Disc"))});
        QCOMPARE(roleValue(model, 1, role), expected);
    }

    void trackModelResets()
    {
        TrackListModel model;
        // The tester checks the model after each signal it emits during the resets below and
        // reports a broken invariant through QtTest.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy counts(&model, &TrackListModel::countChanged);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QCOMPARE(model.property("count").toInt(), 0);

        model.setTracks({track(QStringLiteral("a"), 1000), track(QStringLiteral("b"), 59999)});
        QCOMPARE(model.property("count").toInt(), 2);
        // 59999 ms shows as 0:59, so durationText truncates to whole seconds rather than rounding
        // up to 1:00.
        QCOMPARE(roleValue(model, 1, "durationText"), QVariant(QStringLiteral("0:59")));
        // A track without an album still yields a valid variant holding an empty QString.
        QCOMPARE(roleValue(model, 0, "album"), QVariant(QString()));
        QCOMPARE(counts.count(), 1);

        // This reset keeps two rows, so modelReset fires again but countChanged does not: the
        // count signal follows the row count, not every reset.
        model.setTracks({track(QStringLiteral("c"), 1), track(QStringLiteral("d"), 2)});
        QCOMPARE(resets.count(), 2);
        QCOMPARE(counts.count(), 1); // same length: no count change
        QCOMPARE(roleValue(model, 0, "id"), QVariant(QStringLiteral("c")));

        // Going from 2 rows to 0 gives the second countChanged. On the empty model, index(0, 0) is
        // invalid, and data() returns an invalid QVariant for it.
        model.setTracks({});
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(counts.count(), 2);
        QVERIFY(!model.data(model.index(0, 0), TrackListModel::IdRole).isValid());
    }

    void albumModel()
    {
        AlbumListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The first album stores durationMs 0 but holds tracks of 1000 and 2500 ms; the second
        // stores 10 and holds no tracks. The reads below give 3500 for the first and 10 for the
        // second.
        model.setAlbums({album(QStringLiteral("17"), QStringLiteral("Alive"), 0,
                               {track(QStringLiteral("a"), 1000), track(QStringLiteral("b"), 2500)}),
                         album(QStringLiteral("18"), QString(), 10, {})});
        QCOMPARE(model.property("count").toInt(), 2);
        QCOMPARE(roleValue(model, 0, "id"), QVariant(QStringLiteral("17")));
        QCOMPARE(roleValue(model, 0, "title"), QVariant(QStringLiteral("Alive")));
        QCOMPARE(roleValue(model, 0, "artist"), QVariant(QStringLiteral("Duo")));
        // The album has a coverUrl but no cover file, and the coverFile role stays an empty
        // QString, so the two roles are read apart.
        QCOMPARE(roleValue(model, 0, "coverFile"), QVariant(QString()));
        QCOMPARE(roleValue(model, 0, "coverUrl"), QVariant(QStringLiteral("https://h/c.jpg")));
        // QCOMPARE on QVariants also compares the held type, so trackCount and totalDurationMs
        // must come back as qint64, not int.
        QCOMPARE(roleValue(model, 0, "trackCount"), QVariant(qint64(2)));
        QCOMPARE(roleValue(model, 0, "totalDurationMs"), QVariant(qint64(3500)));
        QCOMPARE(roleValue(model, 1, "totalDurationMs"), QVariant(qint64(10)));
        model.setAlbums({});
        QCOMPARE(model.property("count").toInt(), 0);
    }

    void playlistModel()
    {
        PlaylistListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The count comes from the server, independent of the tracks carried.
        Playlist::Fields fields;
        fields.id = QStringLiteral("p1");
        fields.name = QStringLiteral("Mix");
        fields.coverFile = QStringLiteral("p.jpg");
        fields.trackCount = 12;
        model.setPlaylists({Playlist(fields)});
        QCOMPARE(model.property("count").toInt(), 1);
        QCOMPARE(roleValue(model, 0, "id"), QVariant(QStringLiteral("p1")));
        QCOMPARE(roleValue(model, 0, "name"), QVariant(QStringLiteral("Mix")));
        QCOMPARE(roleValue(model, 0, "coverFile"), QVariant(QStringLiteral("p.jpg")));
        QCOMPARE(roleValue(model, 0, "trackCount"), QVariant(qint64(12)));
        // Default-constructed playlists still make rows, and their unset cover file reads as an
        // empty QString.
        model.setPlaylists({Playlist(), Playlist()});
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(roleValue(model, 1, "coverFile"), QVariant(QString()));
    }
};

CALYRA_TEST_GUILESS_MAIN(ListModelsTest)
#include "tst_list_models.moc"
