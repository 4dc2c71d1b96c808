/*
 * Tests ResumeInfo, which holds a track, a position in milliseconds and whether playback was
 * running. The checks cover its JSON reading, its writing as bytes and as a QJsonObject, equality,
 * hashing and the text form. The reads table shows how the record's fields are converted, the
 * unreadable table which inputs must throw JsonTypeError, and the round-trip tests that both
 * written forms read back equal.
 */
#include "core/json/json_value.h"
#include "core/models/json_type_error.h"
#include "core/models/resume_info.h"

#include <QJsonDocument>
#include <QTest>

using namespace calyra;

namespace calyra {
// Lets QTest print a ResumeInfo in a failed comparison; the qstrdup buffer is released by QTest.
char *toString(const ResumeInfo &info)
{
    return qstrdup(info.toString().toUtf8().constData());
}
} // namespace calyra

namespace {

Track sampleTrack()
{
    // 200000 ms matches the "duration":200 of the complete row, which is read as seconds.
    return Track({.id = "t1", .title = "T", .artist = "A", .streamUrl = "s.mp3", .durationMs = 200'000});
}

} // namespace

class ResumeInfoTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void reads_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<ResumeInfo>("expected");
        QTest::newRow("complete") << QByteArray(R"({"track":{"id":"t1","title":"T","artist":"A","stream_url":"s.mp3",)"
                                                R"("duration":200},"position_ms":42000,"was_playing":true})")
                                  << ResumeInfo(sampleTrack(), 42'000, true);
        // position_ms is truncated, so 1500.9 reads as 1500, and a missing was_playing reads as
        // false.
        QTest::newRow("fractional position, no flag")
            << QByteArray(R"({"track":{},"position_ms":1500.9})") << ResumeInfo(Track(), 1500, false);
        QTest::newRow("nulls give defaults")
            << QByteArray(R"({"track":{"id":"x"},"position_ms":null,"was_playing":null})")
            << ResumeInfo(Track({.id = "x"}), 0, false);
        // The nested track follows Track's own reading rules: a numeric id is left empty, and the
        // file member of a cover object fills coverFile only.
        QTest::newRow("track read tolerantly")
            << QByteArray(R"({"track":{"id":5,"cover":{"file":"c"}},"was_playing":false})")
            << ResumeInfo(Track({.coverFile = "c"}), 0, false);
    }

    void reads()
    {
        QFETCH(QByteArray, json);
        QFETCH(ResumeInfo, expected);
        QCOMPARE(ResumeInfo::fromJson(JsonValue::parse(json)), expected);
    }

    void unreadable_data()
    {
        // The record's own fields are strict: a missing, null or non-object track throws, as does
        // a non-boolean was_playing or a non-numeric position. Null position and flag are accepted
        // and give defaults.
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("no track") << QByteArray(R"({"position_ms":1000,"was_playing":true})");
        QTest::newRow("null track") << QByteArray(R"({"track":null})");
        QTest::newRow("track as text") << QByteArray(R"({"track":"t1"})");
        QTest::newRow("track as list") << QByteArray(R"({"track":[{"id":"t1"}]})");
        QTest::newRow("was_playing as text") << QByteArray(R"({"track":{},"was_playing":"true"})");
        QTest::newRow("was_playing as number") << QByteArray(R"({"track":{},"was_playing":1})");
        QTest::newRow("position as text") << QByteArray(R"({"track":{},"position_ms":"10"})");
        QTest::newRow("not an object") << QByteArray("[]");
    }

    void unreadable()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, ResumeInfo::fromJson(JsonValue::parse(json)));
    }

    void writesKeysInOrder()
    {
        const ResumeInfo info(sampleTrack(), 42'000, true);
        // Bytes are written with keys in a fixed order and null for absent track fields. The
        // QJsonObject form is compared by content only.
        QCOMPARE(info.toJsonBytes(),
                 QByteArray(R"({"track":{"id":"t1","title":"T","artist":"A","album":null,)"
                            R"("cover_file":null,"cover_url":null,"stream_url":"s.mp3",)"
                            R"("duration_ms":200000,"is_favorite":false},)"
                            R"("position_ms":42000,"was_playing":true})"));
        QCOMPARE(QJsonDocument::fromJson(info.toJsonBytes()).object(), info.toJson());
    }

    void writtenRecordReadsBackEqual()
    {
        // Sets album and favourite, which sampleTrack leaves unset, so that both write paths must
        // carry them through and read back equal.
        const ResumeInfo info(sampleTrack().copyWith({.album = "Al", .isFavorite = true}), 7, false);
        QCOMPARE(ResumeInfo::fromJson(JsonValue::parse(info.toJsonBytes())), info);
        const QByteArray viaObject = QJsonDocument(info.toJson()).toJson(QJsonDocument::Compact);
        QCOMPARE(ResumeInfo::fromJson(JsonValue::parse(viaObject)), info);
    }

    void equalityAndHash()
    {
        const ResumeInfo info(sampleTrack(), 1000, true);
        // same is built through a JSON round trip of the track, so equality and qHash, with or
        // without a seed, must depend on values alone. Each value in the loop changes one field
        // and must differ in both equality and hash.
        const ResumeInfo same(Track::fromJson(JsonValue::parse(sampleTrack().toJsonBytes())), 1000, true);
        QCOMPARE(same, info);
        QCOMPARE(qHash(same), qHash(info));
        QCOMPARE(qHash(same, 3), qHash(info, 3));
        for (const ResumeInfo &other :
             {ResumeInfo(sampleTrack().copyWith({.isFavorite = true}), 1000, true),
              ResumeInfo(sampleTrack(), 1001, true), ResumeInfo(sampleTrack(), 1000, false)}) {
            QVERIFY(other != info);
            QVERIFY(qHash(other) != qHash(info));
        }
    }

    void textForm()
    {
        // Absent optional fields print as null, and empty strings print as nothing after the
        // colon.
        QCOMPARE(ResumeInfo(Track({.id = "t1"}), 1500, false).toString(),
                 QStringLiteral("ResumeInfo(track: Track(id: t1, title: , artist: , album: null, "
                                "coverFile: null, coverUrl: null, streamUrl: null, durationMs: 0, "
                                "isFavorite: false), positionMs: 1500, wasPlaying: false)"));
    }
};

CALYRA_TEST_GUILESS_MAIN(ResumeInfoTest)
#include "tst_resume_info.moc"
