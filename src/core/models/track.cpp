/*
 * Reads tracks out of JSON whose keys vary between sources, stores them compactly, and writes them
 * back out as JSON, bytes, text and hashes. Each reader in track_json tries a fixed list of
 * alternative keys and returns the first non-null value. A converter then turns that value into a
 * field and falls back to a default when the type is unusable. Track::fromJson assembles a Fields
 * from these and hands it to the constructor, which keeps each optional text as a plain string
 * plus a bit in m_present. The optional accessors and fields() rebuild the std::optional view from
 * those bits for copyWith, the writers and qHash. readTrackList holds a TextPool scope open for a
 * whole list, so the pooling in fromJson spans every track read in that call.
 */
#include "core/models/track.h"

#include "core/json/text_pool.h"
#include "core/models/json_field_rules.h"
#include "core/models/json_object_writer.h"
#include "core/models/json_type_error.h"

#include <QHashFunctions>

#include <cmath>
#include <limits>

namespace calyra {

namespace track_json {

JsonValue readId(const JsonValue &object)
{
    // Key order is priority: an object with both "id" and "track_id" set takes "id".
    return json_rules::firstNonNull(object, {"id", "track_id"});
}

JsonValue readTitle(const JsonValue &object)
{
    return json_rules::firstNonNull(object, {"title", "name", "track_title"});
}

JsonValue readArtist(const JsonValue &object)
{
    return json_rules::firstNonNull(object, {"artist", "author", "track_artist"});
}

JsonValue readAlbum(const JsonValue &object)
{
    return json_rules::firstNonNull(object, {"album", "album_title", "album_name"});
}

JsonValue readCoverFile(const JsonValue &object)
{
    // "cover" is tried before "cover_file", so an object carrying both takes "cover".
    return json_rules::firstNonNull(object, {"coverFile", "cover", "cover_file"});
}

JsonValue readCoverUrl(const JsonValue &object)
{
    // "cover" is also a cover-file key, so a lone string {"cover": "a.jpg"} fills both coverFile
    // and coverUrl with the same text.
    return json_rules::firstNonNull(object, {"coverUrl", "cover_url", "cover"});
}

JsonValue readStreamUrl(const JsonValue &object)
{
    return json_rules::firstNonNull(object, {"streamUrl", "stream_url", "stream"});
}

// Each key carries its own unit, so the converter knows whether to scale the value.
DurationReading readDurationMs(const JsonValue &object)
{
    struct Key
    {
        std::string_view name;
        DurationUnit unit;
    };
    static constexpr Key keys[] = {
        {"duration_ms", DurationUnit::Milliseconds},
        {"durationMs", DurationUnit::Milliseconds},
        {"duration_seconds", DurationUnit::Seconds},
        {"duration", DurationUnit::Seconds},
    };
    // The first non-nullish key wins: with {"durationMs": 5000, "duration": 7} the milliseconds
    // key is found first and 5000 is read unscaled.
    for (const Key &key : keys) {
        JsonValue value = object[key.name];
        if (!value.isNullish())
            return {std::move(value), key.unit};
    }
    return {};
}

JsonValue readIsFavorite(const JsonValue &object)
{
    return json_rules::firstNonNull(object, {"isFavorite", "is_favorite", "favorite"});
}

// A string is taken as it is. In an object the first string under file, path, filename or id wins,
// so {"path": "a.jpg", "id": "9"} gives "a.jpg". Any other value leaves the cover file absent.
std::optional<QString> coverFileFromJson(const JsonValue &value)
{
    if (value.isString())
        return TextPool::text(value);
    if (value.isObject()) {
        for (const std::string_view key : {"file", "path", "filename", "id"}) {
            const JsonValue candidate = value[key];
            if (candidate.isString())
                return candidate.toString();
        }
    }
    return std::nullopt;
}

// Milliseconds are taken as they are, apart from doubles, which go through saturatingInteger.
// Seconds are scaled by 1000: 215 becomes 215000, and 3.4567 becomes 3456.7, rounded to 3457. Any
// non-numeric value gives 0.
qint64 durationMsFromJson(const JsonValue &value, DurationUnit unit)
{
    constexpr qint64 msPerSecond = 1000;
    if (unit == DurationUnit::Milliseconds) {
        if (value.isInt())
            return value.toInt();
        if (value.isDouble())
            return json_rules::saturatingInteger(value.toDouble());
        return 0;
    }
    if (value.isInt()) {
        const qint64 seconds = value.toInt();
        qint64 ms = 0;
        // The builtin reports overflow instead of wrapping. For a product that does not fit, the
        // result is the qint64 limit on the side of the sign of the seconds.
        if (!__builtin_mul_overflow(seconds, msPerSecond, &ms))
            return ms;
        return seconds > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    }
    if (value.isDouble())
        return json_rules::saturatingInteger(std::round(value.toDouble() * double(msPerSecond)));
    return 0;
}

// Numbers count as true when non-zero, so 0.5 is true. Strings are compared case-insensitively
// against "true", "1" and "on" only, so "yes" and " true" are false. Null, arrays and objects are
// false.
bool boolFromJson(const JsonValue &value)
{
    switch (value.type()) {
    case JsonValue::Type::Bool:
        return value.toBool();
    case JsonValue::Type::Int:
    case JsonValue::Type::Double:
        return value.toDouble() != 0;
    case JsonValue::Type::String: {
        const QString text = value.toString().toLower();
        return text == u"true" || text == u"1" || text == u"on";
    }
    default:
        return false;
    }
}

QList<Track> tracksFromJson(const JsonValue &value)
{
    QList<Track> tracks;
    if (!value.isArray())
        return tracks;
    // The array size is an upper bound, since non-object elements are skipped below.
    tracks.reserve(value.size());
    for (const JsonValue &element : value.elements()) {
        if (element.isObject())
            tracks.append(Track::fromJson(element));
    }
    return tracks;
}

} // namespace track_json

Track Track::fromJson(const JsonValue &object)
{
    using namespace track_json;
    // This check runs before any key lookup, so a non-object never reaches the readers.
    if (!object.isObject())
        throw JsonTypeError("Track", "an object", object.type());

    Fields fields;
    // While a list is read (TextPool), texts that repeat across a catalogue are shared and a track's
    // own texts are packed together.
    fields.id = TextPool::packed(readId(object));
    fields.title = TextPool::packed(readTitle(object));
    fields.artist = TextPool::text(readArtist(object));
    const JsonValue album = readAlbum(object);
    // A non-string album, such as a number, is dropped and the album stays absent rather than
    // being converted.
    if (album.isString())
        fields.album = TextPool::text(album);
    fields.coverFile = coverFileFromJson(readCoverFile(object));
    const JsonValue coverUrl = readCoverUrl(object);
    if (coverUrl.isString())
        fields.coverUrl = TextPool::text(coverUrl);
    const JsonValue streamUrl = readStreamUrl(object);
    if (streamUrl.isString())
        fields.streamUrl = TextPool::packed(streamUrl);
    const DurationReading duration = readDurationMs(object);
    // The unit travels with the value, so the key that supplied the duration decides the scaling.
    fields.durationMs = durationMsFromJson(duration.value, duration.unit);
    fields.isFavorite = boolFromJson(readIsFavorite(object));
    return Track(std::move(fields));
}

// The required texts move straight into members. The optional ones go through setOptional so that
// each sets its presence bit only when it is given. A present empty album "" is therefore kept
// apart from an absent one.
Track::Track(Fields fields)
    : m_id(std::move(fields.id))
    , m_title(std::move(fields.title))
    , m_artist(std::move(fields.artist))
    , m_durationMs(fields.durationMs)
    , m_isFavorite(fields.isFavorite)
{
    setOptional(m_album, std::move(fields.album), Album);
    setOptional(m_coverFile, std::move(fields.coverFile), CoverFile);
    setOptional(m_coverUrl, std::move(fields.coverUrl), CoverUrl);
    setOptional(m_streamUrl, std::move(fields.streamUrl), StreamUrl);
}

// On nullopt both the text and its bit stay untouched, so an absent field keeps its default null
// string and a cleared bit.
void Track::setOptional(QString &text, std::optional<QString> &&value, Present field)
{
    if (value) {
        text = std::move(*value);
        m_present |= field;
    }
}

// The accessors turn cleared presence bits back into nullopt, so fields() mirrors what the
// constructor was given.
Track::Fields Track::fields() const
{
    return Fields{m_id, m_title, m_artist, album(), coverFile(), coverUrl(), streamUrl(), m_durationMs, m_isFavorite};
}

// An empty Changes returns a track equal to this one, because the same members and presence bits
// are rebuilt. The optional texts copy the engaged optional, so they can only be replaced.
Track Track::copyWith(const Changes &changes) const
{
    Fields fields = this->fields();
    if (changes.id)
        fields.id = *changes.id;
    if (changes.title)
        fields.title = *changes.title;
    if (changes.artist)
        fields.artist = *changes.artist;
    if (changes.album)
        fields.album = changes.album;
    if (changes.coverFile)
        fields.coverFile = changes.coverFile;
    if (changes.coverUrl)
        fields.coverUrl = changes.coverUrl;
    if (changes.streamUrl)
        fields.streamUrl = changes.streamUrl;
    if (changes.durationMs)
        fields.durationMs = *changes.durationMs;
    if (changes.isFavorite)
        fields.isFavorite = *changes.isFavorite;
    return Track(std::move(fields));
}

namespace {

// An absent text becomes JSON null, so each of the nine keys is always written.
QJsonValue optionalToJson(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

QString optionalToString(const std::optional<QString> &text)
{
    // An absent text prints as the bare word null.
    return text ? *text : QStringLiteral("null");
}

size_t hashOptional(const std::optional<QString> &text, size_t seed)
{
    // The presence flag is mixed in, so an absent text and a present empty text feed different
    // inputs to the hash.
    return text ? qHashMulti(seed, true, *text) : qHashMulti(seed, false);
}

} // namespace

// Each key written here is one that fromJson accepts, such as "cover_file" and "duration_ms", so
// the object reads back into the same fields.
QJsonObject Track::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), m_id},
        {QStringLiteral("title"), m_title},
        {QStringLiteral("artist"), m_artist},
        {QStringLiteral("album"), optionalToJson(album())},
        {QStringLiteral("cover_file"), optionalToJson(coverFile())},
        {QStringLiteral("cover_url"), optionalToJson(coverUrl())},
        {QStringLiteral("stream_url"), optionalToJson(streamUrl())},
        {QStringLiteral("duration_ms"), m_durationMs},
        {QStringLiteral("is_favorite"), m_isFavorite},
    };
}

QByteArray Track::toJsonBytes() const
{
    // The keys and values match toJson; the writer emits them in this call order.
    return JsonObjectWriter()
        .text("id", m_id)
        .text("title", m_title)
        .text("artist", m_artist)
        .optionalText("album", album())
        .optionalText("cover_file", coverFile())
        .optionalText("cover_url", coverUrl())
        .optionalText("stream_url", streamUrl())
        .integer("duration_ms", m_durationMs)
        .boolean("is_favorite", m_isFavorite)
        .finish();
}

QString Track::toString() const
{
    return QStringLiteral("Track(id: %1, title: %2, artist: %3, album: %4, coverFile: %5, "
                          "coverUrl: %6, streamUrl: %7, durationMs: %8, isFavorite: %9)")
        .arg(m_id, m_title, m_artist, optionalToString(album()), optionalToString(coverFile()),
             optionalToString(coverUrl()), optionalToString(streamUrl()), QString::number(m_durationMs),
             m_isFavorite ? QStringLiteral("true") : QStringLiteral("false"));
}

// The "Track" tag is hashed first, then each field. The optional texts are hashed with the same
// seed before being mixed in. Equal tracks have equal fields, so they hash alike.
size_t qHash(const Track &track, size_t seed) noexcept
{
    const Track::Fields f = track.fields();
    return qHashMulti(seed, QLatin1StringView("Track"), f.id, f.title, f.artist, hashOptional(f.album, seed),
                      hashOptional(f.coverFile, seed), hashOptional(f.coverUrl, seed), hashOptional(f.streamUrl, seed),
                      f.durationMs, f.isFavorite);
}

QList<Track> readTrackList(const JsonValue &list)
{
    // The scope lives until the return, so pooled texts are shared across every track of this one
    // list.
    const TextPool::Scope shared;
    return json_rules::readObjectList<Track>(list, "tracks", &Track::fromJson);
}

} // namespace calyra
