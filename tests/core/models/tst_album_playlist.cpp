/*
 * Tests how Album and Playlist read themselves from a JsonValue, and how readAlbumList and
 * readPlaylistList read arrays of them. Text fields take the first non-null value among
 * alternative keys and turn numbers, booleans and compound values into text. Cover, count and some
 * text fields are strict: a value of the wrong kind throws JsonTypeError naming the field. Track
 * arrays inside either type are read leniently, keeping only object entries, while a list reader
 * throws for the whole list when one entry fails.
 */
#include "core/json/json_value.h"
#include "core/models/album.h"
#include "core/models/json_type_error.h"
#include "core/models/playlist.h"

#include <QTest>

using namespace calyra;

using OptionalText = std::optional<QString>;

class AlbumPlaylistTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsAlbumFields_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<OptionalText>("coverFile");
        QTest::addColumn<OptionalText>("coverUrl");
        QTest::addColumn<qint64>("trackCount");
        QTest::addColumn<qint64>("durationMs");

        // An empty object gives empty text, no cover and zero counts.
        QTest::newRow("empty") << QByteArray("{}") << ""
                               << ""
                               << "" << OptionalText() << OptionalText() << qint64(0) << qint64(0);
        QTest::newRow("main keys") << QByteArray(R"({"id":"a1","title":"T","artist":"A","coverFile":"f.jpg",)"
                                                 R"("coverUrl":"u.jpg","track_count":12,"duration_ms":3600000})")
                                   << "a1"
                                   << "T"
                                   << "A" << OptionalText("f.jpg") << OptionalText("u.jpg") << qint64(12)
                                   << qint64(3'600'000);
        QTest::newRow("alternative keys")
            << QByteArray(R"({"album_id":"a2","name":"N","album_artist":"AA","cover":"c.jpg",)"
                          R"("cover_url":"cu.jpg"})")
            << "a2"
            << "N"
            << "AA" << OptionalText("c.jpg") << OptionalText("cu.jpg") << qint64(0) << qint64(0);
        // A null title falls through to album_title, author fills artist and cover_file fills
        // coverFile, while coverUrl stays empty.
        QTest::newRow("cover is not an address for albums")
            << QByteArray(R"({"title":null,"album_title":"AT","author":"Au","cover_file":"cf"})") << ""
            << "AT"
            << "Au" << OptionalText("cf") << OptionalText() << qint64(0) << qint64(0);
        QTest::newRow("non-text values converted to text")
            << QByteArray(R"({"id":17,"title":7.5,"artist":true})") << "17"
            << "7.5"
            << "true" << OptionalText() << OptionalText() << qint64(0) << qint64(0);
        // Arrays and objects become compact JSON text, dropping the spaces in the input.
        QTest::newRow("compound values as compact JSON")
            << QByteArray(R"({"id":[1, "x"],"title":{"a" : null},"artist":false})") << R"([1,"x"])"
            << R"({"a":null})"
            << "false" << OptionalText() << OptionalText() << qint64(0) << qint64(0);
        // A null id falls to album_id 9, but a title of "" is not null, so it wins over name N and
        // stays empty.
        QTest::newRow("first non-null wins for converted text")
            << QByteArray(R"({"id":null,"album_id":9,"title":"","name":"N"})") << "9"
            << ""
            << "" << OptionalText() << OptionalText() << qint64(0) << qint64(0);
        // Numbers are cut toward zero: 12.9 gives 12 and -1500.9 gives -1500.
        QTest::newRow("integer parts truncated")
            << QByteArray(R"({"track_count":12.9,"duration_ms":-1500.9})") << ""
            << ""
            << "" << OptionalText() << OptionalText() << qint64(12) << qint64(-1500);
        // Null counts and a null cover give the same defaults as absent keys.
        QTest::newRow("null numbers give defaults")
            << QByteArray(R"({"track_count":null,"duration_ms":null,"cover":null})") << ""
            << ""
            << "" << OptionalText() << OptionalText() << qint64(0) << qint64(0);
    }

    void readsAlbumFields()
    {
        QFETCH(QByteArray, json);
        const Album album = Album::fromJson(JsonValue::parse(json));
        QTEST(album.id(), "id");
        QTEST(album.title(), "title");
        QTEST(album.artist(), "artist");
        QTEST(album.coverFile(), "coverFile");
        QTEST(album.coverUrl(), "coverUrl");
        QTEST(album.trackCount(), "trackCount");
        QTEST(album.durationMs(), "durationMs");
    }

    void strictAlbumFieldsFail_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("cover object") << QByteArray(R"({"cover":{"path":"a.jpg"}})");
        // coverFile 3 fails although cover holds a valid string: a non-null value of the wrong
        // kind is an error, not a reason to try the next key.
        QTest::newRow("coverFile number") << QByteArray(R"({"coverFile":3,"cover":"c.jpg"})");
        QTest::newRow("cover_file list") << QByteArray(R"({"cover_file":["a"]})");
        QTest::newRow("cover url boolean") << QByteArray(R"({"cover_url":true})");
        // A numeric string is not accepted as a count.
        QTest::newRow("track count string") << QByteArray(R"({"track_count":"12"})");
        QTest::newRow("duration boolean") << QByteArray(R"({"duration_ms":false})");
        QTest::newRow("not an object") << QByteArray(R"("album")");
    }

    void strictAlbumFieldsFail()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, Album::fromJson(JsonValue::parse(json)));
        // One unreadable album fails the whole list it is in.
        const QByteArray list = R"([{"id":"ok"},)" + json + "]";
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, readAlbumList(JsonValue::parse(list)));
    }

    void strictErrorNamesFieldAndKind()
    {
        try {
            (void)Album::fromJson(JsonValue::parse(R"({"cover":{"path":"a.jpg"}})"));
            QFAIL("no error");
        } catch (const JsonTypeError &error) {
            // The error is filed under Album.coverFile, though the key read was cover.
            QCOMPARE(error.field(), std::string("Album.coverFile"));
            QCOMPARE(QByteArray(error.what()),
                     QByteArray("Album.coverFile: expected a string or null, found an object"));
        }
    }

    void totalDuration_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("expected");
        // A positive duration_ms is used as it stands.
        QTest::newRow("own duration wins")
            << QByteArray(R"({"duration_ms":10,"tracks":[{"duration_ms":1000},{"duration_ms":2500}]})") << qint64(10);
        // Zero falls back to the tracks: 1000 + 2500 = 3500.
        QTest::newRow("zero sums the tracks")
            << QByteArray(R"({"duration_ms":0,"tracks":[{"duration_ms":1000},{"duration_ms":2500}]})") << qint64(3500);
        // A track with only duration 2 adds 2000, so that key counts in seconds.
        QTest::newRow("negative sums the tracks")
            << QByteArray(R"({"duration_ms":-5,"tracks":[{"duration":2}]})") << qint64(2000);
        QTest::newRow("no duration and no tracks") << QByteArray("{}") << qint64(0);
    }

    void totalDuration()
    {
        QFETCH(QByteArray, json);
        QTEST(Album::fromJson(JsonValue::parse(json)).totalDurationMs(), "expected");
    }

    void embeddedTrackListsAreLenient_data()
    {
        QTest::addColumn<QByteArray>("tracks");
        QTest::addColumn<QStringList>("ids");
        // Only object entries become tracks; 3 and null are skipped.
        QTest::newRow("objects and others") << QByteArray(R"([{"id":"t1"},3,null])") << QStringList{"t1"};
        QTest::newRow("order kept") << QByteArray(R"(["x",{"id":"b"},[],{"id":"a"},true])") << QStringList{"b", "a"};
        // A value that is not an array gives no tracks rather than an error.
        QTest::newRow("not a list") << QByteArray(R"({"id":"t1"})") << QStringList();
        QTest::newRow("null") << QByteArray("null") << QStringList();
        QTest::newRow("string") << QByteArray(R"("t1")") << QStringList();
    }

    void embeddedTrackListsAreLenient()
    {
        QFETCH(QByteArray, tracks);
        QFETCH(QStringList, ids);
        const JsonValue object = JsonValue::parse(R"({"tracks":)" + tracks + "}");
        const Album album = Album::fromJson(object);
        QStringList albumIds;
        for (const Track &track : album.tracks())
            albumIds << track.id();
        QCOMPARE(albumIds, ids);
        // The same JSON read as a Playlist must give the same ids.
        const Playlist playlist = Playlist::fromJson(object);
        QStringList playlistIds;
        for (const Track &track : playlist.tracks())
            playlistIds << track.id();
        QCOMPARE(playlistIds, ids);
    }

    void readsAlbumList()
    {
        // The numeric id 1 comes back as the text 1.
        const QList<Album> albums = readAlbumList(JsonValue::parse(R"([{"id":1},{"id":"b"}])"));
        QCOMPARE(albums.size(), 2);
        QCOMPARE(albums.at(0).id(), QStringLiteral("1"));
        QCOMPARE(albums.at(1).id(), QStringLiteral("b"));
        // An empty object is a valid album, so the string b is what fails; a top-level object
        // fails too.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, readAlbumList(JsonValue::parse(R"([{},"b"])")));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, readAlbumList(JsonValue::parse("{}")));
    }

    void readsPlaylistFields_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<OptionalText>("coverFile");
        QTest::addColumn<qint64>("trackCount");

        QTest::newRow("empty") << QByteArray("{}") << ""
                               << "" << OptionalText() << qint64(0);
        // description, updated_at and owner_id are read without failing, though no getter for them
        // is checked.
        QTest::newRow("all fields") << QByteArray(
            R"({"id":"p1","name":"Mix","cover_file":"p.jpg","track_count":4,)"
            R"("description":"d","updated_at":"2024-01-01T00:00:00Z","owner_id":7})")
                                    << "p1"
                                    << "Mix" << OptionalText("p.jpg") << qint64(4);
        QTest::newRow("numbers converted to text") << QByteArray(R"({"id":5,"name":12.5})") << "5"
                                                   << "12.5" << OptionalText() << qint64(0);
        // A null cover_file falls through to cover.
        QTest::newRow("cover after null cover_file") << QByteArray(R"({"cover_file":null,"cover":"c.jpg"})") << ""
                                                     << "" << OptionalText("c.jpg") << qint64(0);
        // Once cover_file has a value, cover is not looked at, so its object causes no error.
        QTest::newRow("cover not read when cover_file is set")
            << QByteArray(R"({"cover_file":"f.jpg","cover":{"path":"x"}})") << ""
            << "" << OptionalText("f.jpg") << qint64(0);
        QTest::newRow("nulls in ignored fields")
            << QByteArray(R"({"description":null,"updated_at":null,"owner_id":null})") << ""
            << "" << OptionalText() << qint64(0);
        // owner_id of any kind is accepted, and track_count 2.7 is cut to 2.
        QTest::newRow("owner of any kind") << QByteArray(R"({"owner_id":{"id":1},"track_count":2.7})") << ""
                                           << "" << OptionalText() << qint64(2);
    }

    void readsPlaylistFields()
    {
        QFETCH(QByteArray, json);
        const Playlist playlist = Playlist::fromJson(JsonValue::parse(json));
        QTEST(playlist.id(), "id");
        QTEST(playlist.name(), "name");
        QTEST(playlist.coverFile(), "coverFile");
        QTEST(playlist.trackCount(), "trackCount");
        // With no tracks key, the track list is empty.
        QVERIFY(playlist.tracks().isEmpty());
    }

    void strictPlaylistFieldsFail_data()
    {
        QTest::addColumn<QByteArray>("json");
        // description and updated_at must be text or null, unlike owner_id.
        QTest::newRow("description number") << QByteArray(R"({"description":3})");
        QTest::newRow("updated_at object") << QByteArray(R"({"updated_at":{"t":1}})");
        QTest::newRow("cover_file number") << QByteArray(R"({"cover_file":1})");
        // Here cover is reached because cover_file is null, so its object fails.
        QTest::newRow("cover object after null cover_file")
            << QByteArray(R"({"cover_file":null,"cover":{"path":"x"}})");
        QTest::newRow("track count boolean") << QByteArray(R"({"track_count":true})");
        QTest::newRow("not an object") << QByteArray("null");
    }

    void strictPlaylistFieldsFail()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, Playlist::fromJson(JsonValue::parse(json)));
    }

    void onePlaylistWithBadDescriptionFailsTheList()
    {
        const QByteArray good = R"([{"id":"a"},{"id":"b","description":"x"},{"id":"c"}])";
        // A text description is fine, and all three playlists are read.
        QCOMPARE(readPlaylistList(JsonValue::parse(good)).size(), 3);
        const QByteArray bad = R"([{"id":"a"},{"id":"b","description":42},{"id":"c"}])";
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, readPlaylistList(JsonValue::parse(bad)));
        // An empty object is a valid playlist, so 7 is what fails, and an empty array gives an
        // empty list.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, readPlaylistList(JsonValue::parse(R"([{},7])")));
        QVERIFY(readPlaylistList(JsonValue::parse("[]")).isEmpty());
    }
};

CALYRA_TEST_GUILESS_MAIN(AlbumPlaylistTest)
#include "tst_album_playlist.moc"
