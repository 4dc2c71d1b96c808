/*
 * Tests Track and the track_json helpers it uses to read JSON. For each field, fromJson tries
 * several keys in a fixed order, and the first key holding a non-null value decides it. A value of
 * the wrong kind then leaves the default instead of moving on to later keys. Durations come from
 * millisecond or second keys with truncation, rounding and saturation, and the favourite flag from
 * booleans, numbers or a few strings. Writing uses snake_case keys in a fixed order with null for
 * absent optionals, and readTrackList reads arrays strictly, naming the failing element in its
 * error.
 */
#include "core/json/json_value.h"
#include "core/models/json_type_error.h"
#include "core/models/track.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTest>

#include <limits>

using namespace calyra;

namespace calyra {
// Lets QTest print a Track in a failed comparison; the qstrdup buffer is released by QTest.
char *toString(const Track &track)
{
    return qstrdup(track.toString().toUtf8().constData());
}
} // namespace calyra

namespace {

Track fullTrack()
{
    return Track({.id = "t1",
                  .title = "Title",
                  .artist = "Artist",
                  .album = "Album",
                  .coverFile = "cover.jpg",
                  .coverUrl = "https://img.example/c.jpg",
                  .streamUrl = "https://media.example/s.mp3",
                  .durationMs = 183'500,
                  .isFavorite = true});
}

// Parses the text and reads it as a track, which throws JsonTypeError if the top level is not an
// object.
Track read(const char *json)
{
    return Track::fromJson(JsonValue::parse(json));
}

} // namespace

class TrackTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsFieldsUnderTheirKeys_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<Track>("expected");

        QTest::newRow("empty object gives defaults") << QByteArray("{}") << Track();
        QTest::newRow("written keys") << fullTrack().toJsonBytes() << fullTrack();
        // Camel-case keys are read as well as the snake_case ones that toJsonBytes writes.
        QTest::newRow("camel-case keys") << QByteArray(
            R"({"id":"t1","title":"Title","artist":"Artist","album":"Album",)"
            R"("coverFile":"cover.jpg","coverUrl":"https://img.example/c.jpg",)"
            R"("streamUrl":"https://media.example/s.mp3","durationMs":183500,)"
            R"("isFavorite":true})") << fullTrack();
        // Every field also has alternative key names, and a numeric favourite of 1 counts as true.
        QTest::newRow("later alternative keys")
            << QByteArray(R"({"track_id":"t2","track_title":"T","track_artist":"A",)"
                          R"("album_name":"Al","cover_file":"f.png","stream":"s","favorite":1})")
            << Track({.id = "t2",
                      .title = "T",
                      .artist = "A",
                      .album = "Al",
                      .coverFile = "f.png",
                      .streamUrl = "s",
                      .isFavorite = true});
        QTest::newRow("middle alternative keys") << QByteArray(R"({"name":"N","author":"Au","album_title":"AT"})")
                                                 << Track({.title = "N", .artist = "Au", .album = "AT"});
        // id holds a number, which is non-null, so the string under track_id is never reached. The
        // number 7 under album likewise leaves album absent.
        QTest::newRow("first non-null key wins even when unusable")
            << QByteArray(R"({"id":42,"track_id":"t42","album":7,"album_title":"x"})") << Track();
        QTest::newRow("null counts as missing")
            << QByteArray(R"({"id":null,"track_id":"t42","album":null,"album_title":"x"})")
            << Track({.id = "t42", .album = "x"});
        QTest::newRow("text only ignores other kinds")
            << QByteArray(R"({"title":true,"artist":{"name":"A"},"stream_url":["s"]})") << Track();
        // Empty strings are present values, distinct from an absent optional.
        QTest::newRow("empty strings are present texts")
            << QByteArray(R"({"album":"","stream_url":""})") << Track({.album = "", .streamUrl = ""});
        // A string under cover fills both coverFile and coverUrl when no more specific key is set.
        QTest::newRow("lone cover string fills both cover fields")
            << QByteArray(R"({"cover":"c.jpg"})") << Track({.coverFile = "c.jpg", .coverUrl = "c.jpg"});
        // coverFile comes from its own key, and coverUrl from cover_url, which is tried before the
        // shared cover key.
        QTest::newRow("cover url keys are tried before cover")
            << QByteArray(R"({"coverFile":"f.jpg","cover":"c.jpg","cover_url":"u.jpg"})")
            << Track({.coverFile = "f.jpg", .coverUrl = "u.jpg"});
        QTest::newRow("cover object path is the cover file only")
            << QByteArray(R"({"cover":{"path":"covers/a.jpg"}})") << Track({.coverFile = "covers/a.jpg"});
        // The string under filename is taken even though id also holds a string, so id does not
        // take precedence over filename here.
        QTest::newRow("cover object first string member in order")
            << QByteArray(R"({"cover":{"id":"i","filename":"n","path":3,"file":null}})") << Track({.coverFile = "n"});
        QTest::newRow("cover object with only a numeric id") << QByteArray(R"({"cover":{"id":5}})") << Track();
        QTest::newRow("cover list") << QByteArray(R"({"cover":["a.jpg"]})") << Track();
        // coverFile holds a number, so the search stops there, cover_file is not read, and the
        // field stays absent.
        QTest::newRow("unusable cover stops the search")
            << QByteArray(R"({"coverFile":12,"cover_file":"f.jpg"})") << Track();
    }

    void readsFieldsUnderTheirKeys()
    {
        QFETCH(QByteArray, json);
        QFETCH(Track, expected);
        QCOMPARE(Track::fromJson(JsonValue::parse(json)), expected);
    }

    void readsDuration_data()
    {
        constexpr qint64 max = std::numeric_limits<qint64>::max();
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("none") << QByteArray("{}") << qint64(0);
        // Plain duration is in seconds: 3 becomes 3000 ms.
        QTest::newRow("whole seconds") << QByteArray(R"({"duration":3})") << qint64(3000);
        // Millisecond keys truncate toward zero: 1500.7 gives 1500 and -1500.7 gives -1500.
        QTest::newRow("milliseconds truncated") << QByteArray(R"({"duration_ms":1500.7})") << qint64(1500);
        QTest::newRow("negative ms towards zero") << QByteArray(R"({"durationMs":-1500.7})") << qint64(-1500);
        // A digit string is non-null, so it stops the search; it is not converted, and the later
        // seconds key is ignored.
        QTest::newRow("digit string stops the search")
            << QByteArray(R"({"duration_ms":"1500","duration":3})") << qint64(0);
        // 0.0025 s is 2.5 ms, which rounds half away from zero to 3; -0.0025 s gives -3.
        QTest::newRow("seconds round half away from zero") << QByteArray(R"({"duration_seconds":0.0025})") << qint64(3);
        QTest::newRow("half second") << QByteArray(R"({"duration":2.5})") << qint64(2500);
        QTest::newRow("negative half away from zero") << QByteArray(R"({"duration":-0.0025})") << qint64(-3);
        // 1.2344 s is 1234.4 ms, which rounds to 1234.
        QTest::newRow("seconds rounded down") << QByteArray(R"({"duration":1.2344})") << qint64(1234);
        QTest::newRow("null ms key skipped")
            << QByteArray(R"({"duration_ms":null,"duration_seconds":2})") << qint64(2000);
        QTest::newRow("ms key wins over seconds") << QByteArray(R"({"durationMs":1200,"duration":9})") << qint64(1200);
        QTest::newRow("boolean") << QByteArray(R"({"duration":true})") << qint64(0);
        // Values beyond the qint64 range clamp to its maximum instead of overflowing.
        QTest::newRow("huge ms saturates") << QByteArray(R"({"duration_ms":1e30})") << max;
        // 9223372036854776 s × 1000 is just above qint64's maximum of 9223372036854775807, so it
        // clamps as well.
        QTest::newRow("huge seconds saturate") << QByteArray(R"({"duration":9223372036854776})") << max;
    }

    void readsDuration()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, expected);
        QCOMPARE(Track::fromJson(JsonValue::parse(json)).durationMs(), expected);
    }

    void readsFavorite_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("expected");
        QTest::newRow("none") << QByteArray("{}") << false;
        QTest::newRow("boolean") << QByteArray(R"({"isFavorite":true})") << true;
        // The strings "on", "true" and "1" count as true in any letter case. Other words, or
        // padded forms, are false.
        QTest::newRow("upper-case ON") << QByteArray(R"({"is_favorite":"ON"})") << true;
        QTest::newRow("mixed-case True") << QByteArray(R"({"favorite":"True"})") << true;
        QTest::newRow("string 1") << QByteArray(R"({"favorite":"1"})") << true;
        QTest::newRow("yes is false") << QByteArray(R"({"favorite":"yes"})") << false;
        QTest::newRow("padded true is false") << QByteArray(R"({"favorite":" true"})") << false;
        // Any nonzero number is true, including negatives and fractions.
        QTest::newRow("number 0") << QByteArray(R"({"favorite":0})") << false;
        QTest::newRow("number 0.0") << QByteArray(R"({"favorite":0.0})") << false;
        QTest::newRow("negative number") << QByteArray(R"({"favorite":-1})") << true;
        QTest::newRow("fraction") << QByteArray(R"({"favorite":0.5})") << true;
        QTest::newRow("object") << QByteArray(R"({"favorite":{"v":true}})") << false;
        QTest::newRow("null then true") << QByteArray(R"({"isFavorite":null,"is_favorite":true})") << true;
        // false is non-null, so it ends the search even though a later key holds true.
        QTest::newRow("false stops the search") << QByteArray(R"({"isFavorite":false,"is_favorite":true})") << false;
    }

    void readsFavorite()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, expected);
        QCOMPARE(Track::fromJson(JsonValue::parse(json)).isFavorite(), expected);
    }

    void rejectsNonObjectInput()
    {
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, Track::fromJson(JsonValue::parse("[]")));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, Track::fromJson(JsonValue::parse("null")));
    }

    void writesKeysInOrderWithNullForAbsent()
    {
        const Track track(
            {.id = "t1", .title = "Say \"hi\"\\ \n\t\x01 é", .artist = "A", .durationMs = 1500, .isFavorite = false});
        QCOMPARE(track.toJsonBytes(),
                 QByteArray("{\"id\":\"t1\",\"title\":\"Say \\\"hi\\\"\\\\ \\n\\t\\u0001 é\","
                            R"("artist":"A","album":null,"cover_file":null,"cover_url":null,"stream_url":null,)"
                            R"("duration_ms":1500,"is_favorite":false})"));
        // The object form carries the same content, only its key order differs.
        QCOMPARE(QJsonDocument::fromJson(track.toJsonBytes()).object(), track.toJson());
        QCOMPARE(QJsonDocument::fromJson(fullTrack().toJsonBytes()).object(), fullTrack().toJson());
    }

    void writtenTrackReadsBackEqual_data()
    {
        QTest::addColumn<Track>("track");
        QTest::newRow("all fields") << fullTrack();
        QTest::newRow("defaults") << Track();
        QTest::newRow("no album or covers") << Track({.id = "t", .title = "T", .streamUrl = "s", .durationMs = 10});
        // Round trips must keep slashes, quotes, backslashes, characters outside the Basic
        // Multilingual Plane, an empty album and a negative duration.
        QTest::newRow("odd texts") << Track(
            {.id = "a/b?c", .title = "\"quoted\" \\ back", .artist = "Ünïcødé 🎵", .album = "", .durationMs = -5});
    }

    void writtenTrackReadsBackEqual()
    {
        QFETCH(Track, track);
        QCOMPARE(Track::fromJson(JsonValue::parse(track.toJsonBytes())), track);
        const QByteArray viaObject = QJsonDocument(track.toJson()).toJson(QJsonDocument::Compact);
        QCOMPARE(Track::fromJson(JsonValue::parse(viaObject)), track);
    }

    void writesTrackWithoutAlbumAsNull()
    {
        const Track track({.id = "t1", .title = "T"});
        const JsonValue written = JsonValue::parse(track.toJsonBytes());
        // An absent album is written as a null-valued key, not left out, and that null reads back
        // as absent.
        QVERIFY(written.contains("album"));
        QVERIFY(written["album"].isNull());
        QCOMPARE(Track::fromJson(written), track);
    }

    void textForm()
    {
        QCOMPARE(fullTrack().toString(),
                 QStringLiteral("Track(id: t1, title: Title, artist: Artist, album: Album, "
                                "coverFile: cover.jpg, coverUrl: https://img.example/c.jpg, "
                                "streamUrl: https://media.example/s.mp3, durationMs: 183500, "
                                "isFavorite: true)"));
        // Field texts that look like placeholders are printed as they are.
        QCOMPARE(Track({.id = "%1", .title = "%2"}).toString(),
                 QStringLiteral("Track(id: %1, title: %2, artist: , album: null, coverFile: null, "
                                "coverUrl: null, streamUrl: null, durationMs: 0, isFavorite: false)"));
    }

    void copyWithReplacesOnlyNamedFields()
    {
        // original drops the favourite flag from fullTrack. copyWith with no fields must give an
        // equal track, and setting the flag again must give fullTrack back.
        const Track original = fullTrack().copyWith({.isFavorite = false});
        QCOMPARE(original.copyWith({}), original);
        const Track favourite = original.copyWith({.isFavorite = true});
        QCOMPARE(favourite, fullTrack());
        const Track changed = original.copyWith({.title = "New", .coverUrl = "u", .durationMs = 1});
        QCOMPARE(changed.title(), QStringLiteral("New"));
        QCOMPARE(changed.coverUrl(), std::optional<QString>("u"));
        QCOMPARE(changed.durationMs(), qint64(1));
        // Restoring the three changed fields gives original again, so copyWith left every other
        // field untouched.
        QCOMPARE(changed.copyWith({.title = "Title", .coverUrl = "https://img.example/c.jpg", .durationMs = 183'500}),
                 original);
    }

    void equalityCoversEveryField()
    {
        const Track base = fullTrack();
        // Each variant differs from base in one field; the last one leaves album out, so absent
        // must differ from a set album.
        const QList<Track> variants = {
            base.copyWith({.id = "x"}),
            base.copyWith({.title = "x"}),
            base.copyWith({.artist = "x"}),
            base.copyWith({.album = "x"}),
            base.copyWith({.coverFile = "x"}),
            base.copyWith({.coverUrl = "x"}),
            base.copyWith({.streamUrl = "x"}),
            base.copyWith({.durationMs = 1}),
            base.copyWith({.isFavorite = false}),
            Track({.id = "t1",
                   .title = "Title",
                   .artist = "Artist",
                   .coverFile = "cover.jpg",
                   .coverUrl = "https://img.example/c.jpg",
                   .streamUrl = "https://media.example/s.mp3",
                   .durationMs = 183'500,
                   .isFavorite = true}),
        };
        QSet<size_t> hashes{qHash(base)};
        for (const Track &variant : variants) {
            QVERIFY2(variant != base, qPrintable(variant.toString()));
            hashes.insert(qHash(variant));
        }
        // One more than the variants counts base, so all ten tracks must hash to distinct values.
        QCOMPARE(hashes.size(), variants.size() + 1);

        // A copy read back from JSON must equal base and hash the same, with or without a seed.
        const Track copy = read(fullTrack().toJsonBytes().constData());
        QCOMPARE(copy, base);
        QCOMPARE(qHash(copy), qHash(base));
        QCOMPARE(qHash(copy, 7), qHash(base, 7));
        // An absent album and an empty one are different values.
        QVERIFY(Track({.album = ""}) != Track());
        QVERIFY(qHash(Track({.album = ""})) != qHash(Track()));
    }

    void readsTrackListsStrictly()
    {
        // Elements are read with the tolerant track rules, so an empty object gives a default
        // track and "duration":1 gives 1000 ms.
        const QList<Track> tracks = readTrackList(JsonValue::parse(R"([{"id":"a"},{"id":"b","duration":1},{}])"));
        QCOMPARE(tracks.size(), 3);
        QCOMPARE(tracks.at(0).id(), QStringLiteral("a"));
        QCOMPARE(tracks.at(1).durationMs(), qint64(1000));
        QCOMPARE(tracks.at(2), Track());
        QVERIFY(readTrackList(JsonValue::parse("[]")).isEmpty());

        // A non-object element, null included, throws, and so does any top-level value that is not
        // an array.
        for (const char *json :
             {R"([{"id":"a"},1])", R"([{"id":"a"},null])", R"([["x"]])", R"({"id":"a"})", "null", R"("tracks")"}) {
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, readTrackList(JsonValue::parse(json)));
        }
        // A default-constructed JsonValue also throws.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, readTrackList(JsonValue()));
    }

    // A list's ids and titles share blocks: each must read as its own whole, zero-terminated text,
    // change without touching its neighbours and outlive the list.
    void listTextsStandAlone()
    {
        // A 40000-character title tests a text much longer than its neighbours in the list.
        const QString longTitle(40'000, QLatin1Char('x'));
        const QJsonArray list = {
            QJsonObject{{"id", "a1"}, {"title", u"Écho n°1"_qs}, {"stream_url", "/s/1"}},
            QJsonObject{{"id", "b2"}, {"title", ""}, {"artist", "A"}},
            QJsonObject{{"id", 7}, {"title", u"été"_qs}},
            QJsonObject{{"id", "d4"}, {"title", longTitle}},
            QJsonObject{{"id", "e5"}, {"title", "Lueur"}},
        };
        const QByteArray json = QJsonDocument(list).toJson(QJsonDocument::Compact);
        QString kept;
        QString neighbour;
        {
            const QList<Track> tracks = readTrackList(JsonValue::parse(json));
            const QList<QStringList> expected = {{"a1", u"Écho n°1"_qs, "/s/1"},
                                                 {"b2", "", ""},
                                                 {"", u"été"_qs, ""},
                                                 {"d4", longTitle, ""},
                                                 {"e5", "Lueur", ""}};
            QCOMPARE(tracks.size(), expected.size());
            for (qsizetype i = 0; i < tracks.size(); ++i) {
                const Track &track = tracks.at(i);
                QCOMPARE(QStringList({track.id(), track.title(), track.streamUrl().value_or(QString())}),
                         expected.at(i));
                for (const QString &text : {track.id(), track.title()})
                    QCOMPARE(text.utf16()[text.size()], ushort(0));
            }
            QVERIFY(tracks.at(0).streamUrl().has_value());
            QVERIFY(!tracks.at(1).streamUrl().has_value());

            // Changing a copy of the id must leave the track's id and its neighbouring title as
            // they were.
            QString changed = tracks.at(0).id();
            changed.append(u"zz");
            changed[0] = u'q';
            QCOMPARE(changed, u"q1zz"_qs);
            QCOMPARE(tracks.at(0).id(), u"a1"_qs);
            QCOMPARE(tracks.at(0).title(), u"Écho n°1"_qs);
            // These copies are used after the list is destroyed at the end of the block.
            kept = tracks.at(4).title();
            neighbour = tracks.at(4).id();
        }
        // After the list, two texts of one block: a change to one leaves the other as it was.
        kept.append(u" bis");
        QCOMPARE(kept, u"Lueur bis"_qs);
        QCOMPARE(neighbour, u"e5"_qs);
    }

    void listErrorNamesTheElement()
    {
        try {
            (void)readTrackList(JsonValue::parse(R"([{},{},"x"])"));
            QFAIL("no error");
        } catch (const JsonTypeError &error) {
            // The message names the element by its index in the array, tracks[2], and the error
            // also reports the JSON type it found.
            QCOMPARE(QByteArray(error.what()), QByteArray("tracks[2]: expected an object, found a string"));
            QCOMPARE(error.found(), JsonValue::Type::String);
        }
    }

    void converters()
    {
        using namespace track_json;
        // coverFileFromJson yields a value only for strings; a number or an empty JsonValue gives
        // nullopt.
        QCOMPARE(coverFileFromJson(JsonValue::parse(R"("a")")), std::optional<QString>("a"));
        QCOMPARE(coverFileFromJson(JsonValue::parse("3")), std::nullopt);
        QCOMPARE(coverFileFromJson(JsonValue()), std::nullopt);
        // The unit decides the scale: 2 s gives 2000 ms, and 2 ms stays 2.
        QCOMPARE(durationMsFromJson(JsonValue::parse("2"), DurationUnit::Seconds), qint64(2000));
        QCOMPARE(durationMsFromJson(JsonValue::parse("2"), DurationUnit::Milliseconds), qint64(2));
        QVERIFY(!boolFromJson(JsonValue()));

        // readDurationMs returns the raw value and the unit of the first non-null key without
        // converting it, so the "7" under duration comes back as a string tagged as seconds.
        const DurationReading reading = readDurationMs(JsonValue::parse(R"({"duration_ms":null,"duration":"7"})"));
        QCOMPARE(reading.unit, DurationUnit::Seconds);
        QVERIFY(reading.value.isString());
        // readId returns the value under id even when it is null, without moving on.
        QVERIFY(readId(JsonValue::parse(R"({"id":null})")).isNullish());
        // cover holds an object, and readCoverFile returns it as the raw value instead of the
        // string under cover_file, so the first non-null key wins here too.
        QCOMPARE(readCoverFile(JsonValue::parse(R"({"cover":{"a":1},"cover_file":"x"})")).type(),
                 JsonValue::Type::Object);
    }
};

CALYRA_TEST_GUILESS_MAIN(TrackTest)
#include "tst_track.moc"
