// One parse handed to every reader of server and store answers, after every member of the
// value itself has been exercised. Readers may throw only their documented exception types.
#include "core/api/response_envelope.h"
#include "core/json/json_value.h"
#include "core/json/text_pool.h"
#include "core/models/album.h"
#include "core/models/bootstrap_config.h"
#include "core/models/json_type_error.h"
#include "core/models/playlist.h"
#include "core/models/resume_info.h"
#include "core/models/track.h"
#include "core/models/track_lyrics.h"
#include "core/session/auth_session_tokens.h"
#include "core/theme/theme_palette.h"
#include "core/update/update_answer.h"
#include "features/auth/data/sso_answers.h"
#include "features/tessel/tessel_state_document.h"

#include "fuzz_require.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

using namespace calyra;

namespace {

// Declared ahead because walk and walkMembers call each other to recurse.
void walk(const JsonValue &value, int depth);

// What holds for any value, defined or not.
void checkAccessors(const JsonValue &value)
{
    // Each is-predicate must match type(); isNumber covers both int and double.
    const JsonValue::Type type = value.type();
    REQUIRE(value.isUndefined() == (type == JsonValue::Type::Undefined));
    REQUIRE(value.isNull() == (type == JsonValue::Type::Null));
    REQUIRE(value.isNullish() == (value.isUndefined() || value.isNull()));
    REQUIRE(value.isBool() == (type == JsonValue::Type::Bool));
    REQUIRE(value.isNumber() == (value.isInt() || value.isDouble()));
    REQUIRE(value.isString() == (type == JsonValue::Type::String));
    REQUIRE(value.isArray() == (type == JsonValue::Type::Array));
    REQUIRE(value.isObject() == (type == JsonValue::Type::Object));

    // For any non-bool, toBool returns its fallback, so both fallbacks must come back unchanged.
    if (!value.isBool())
        REQUIRE(value.toBool(true) && !value.toBool(false));
    if (!value.isInt())
        REQUIRE(value.toInt(7) == 7);
    else
        REQUIRE(value.toDouble(7) == double(value.toInt(7)));
    if (!value.isNumber())
        REQUIRE(value.toDouble(7) == 7);
    if (value.isString()) {
        const std::string_view view = value.stringView();
        REQUIRE(value.toString() == QString::fromUtf8(view.data(), qsizetype(view.size())));
        // Building a value from the decoded QString must give an equal value.
        REQUIRE(JsonValue::fromString(value.toString()) == value);
    } else {
        // Any non-string gives an empty view, and toString returns the fallback it is handed.
        REQUIRE(value.stringView().empty() && value.toString(QStringLiteral("x")) == QLatin1String("x"));
    }
    if (!value.isArray() && !value.isObject())
        REQUIRE(value.size() == 0);
    // A non-object has no members: lookup yields an undefined value, and forEachMember never calls
    // back.
    if (!value.isObject()) {
        REQUIRE(!value.contains("id") && value["id"].isUndefined());
        int members = 0;
        value.forEachMember([&](std::string_view, const JsonValue &) { ++members; });
        REQUIRE(members == 0);
    }
    // elements() of a non-array must be an empty range. Entering the loop aborts.
    if (!value.isArray()) {
        for (const JsonValue &element : value.elements()) {
            (void)element;
            std::abort();
        }
    }

    // Equal to itself and to its copies, and its texts read back the same.
    const JsonValue copy = value;
    REQUIRE(copy == value && value == value);
    const QByteArray json = value.toJson();
    const QJsonValue qjson = value.toQJson();
    // An undefined value writes no text and maps to an undefined QJsonValue and back. The text
    // round trip below is skipped for it.
    if (value.isUndefined()) {
        REQUIRE(json.isEmpty() && qjson.isUndefined() && JsonValue::fromQJson(qjson).isUndefined());
        return;
    }
    // The value's own JSON text must parse back to the same type and an equal value.
    const auto reparsed = JsonValue::tryParse(QByteArrayView(json));
    REQUIRE(reparsed && reparsed->type() == type && *reparsed == value);
    REQUIRE(!qjson.isUndefined());
    const JsonValue fromQt = JsonValue::fromQJson(qjson);
    // Converting to JsonValue and back to QJsonValue must return the same QJsonValue.
    REQUIRE(fromQt.toQJson() == qjson);
    // QJsonValue keeps a whole double as an integer: through it, only the number is kept.
    REQUIRE(fromQt.isNumber() && value.isNumber() ? fromQt.toDouble() == value.toDouble() : fromQt == value);
}

// Visits each element or member through walk one level deeper. The visits counted must equal
// size().
void walkMembers(const JsonValue &value, int depth)
{
    if (value.isArray()) {
        qsizetype count = 0;
        for (const JsonValue &element : value.elements()) {
            walk(element, depth + 1);
            ++count;
        }
        REQUIRE(count == value.size());
    } else if (value.isObject()) {
        qsizetype count = 0;
        // Holds the names already met. With duplicate keys, only the first occurrence is compared
        // with the lookup result.
        std::set<std::string, std::less<>> seen;
        value.forEachMember([&](std::string_view key, const JsonValue &member) {
            ++count;
            REQUIRE(value.contains(key));
            // Lookup finds the first member of a name, the one the walk meets first.
            const JsonValue found = value[key];
            // value(key) must agree in type with operator[] for the same key.
            REQUIRE(!found.isUndefined() && value.value(key).type() == found.type());
            // Equality walks the whole member: only near the top, or deep documents take quadratic time.
            if (seen.emplace(key).second && depth < 3)
                REQUIRE(found == member);
            walk(member, depth + 1);
        });
        REQUIRE(count == value.size());
    }
}

void walk(const JsonValue &value, int depth)
{
    // Deep documents are checked at their top; below, only the members are walked, which keeps
    // each run linear in the input.
    if (depth < 3)
        checkAccessors(value);
    walkMembers(value, depth);
}

// Runs a reader and accepts a JsonTypeError only if it names a field. Any other exception is not
// caught here and leaves the entry point as a finding.
template<typename Read>
void tolerateTypeErrors(Read read)
{
    try {
        read();
    } catch (const JsonTypeError &error) {
        REQUIRE(!error.field().empty());
    }
}

// Runs each catalogue model reader. Models with a stored form must read that form back as an equal
// object.
void readCatalogue(const JsonValue &value)
{
    tolerateTypeErrors([&] {
        const Track track = Track::fromJson(value);
        // What the queue and the resume cache store reads back as the same track.
        const auto stored = JsonValue::tryParse(QByteArrayView(track.toJsonBytes()));
        REQUIRE(stored && Track::fromJson(*stored) == track);
    });
    tolerateTypeErrors([&] {
        const TextPool::Scope pool;
        (void)readTrackList(value);
    });
    (void)track_json::tracksFromJson(value);
    tolerateTypeErrors([&] {
        const Album album = Album::fromJson(value);
        (void)album.totalDurationMs();
    });
    tolerateTypeErrors([&] { (void)readAlbumList(value); });
    tolerateTypeErrors([&] { (void)Playlist::fromJson(value); });
    tolerateTypeErrors([&] { (void)readPlaylistList(value); });
    tolerateTypeErrors([&] {
        const TrackLyrics lyrics = TrackLyrics::fromJson(value);
        (void)lyrics.hasLyrics();
        // Each parsed lyric line must have text and a non-negative time.
        for (const LyricLine &line : lyrics.lines())
            REQUIRE(!line.text.isEmpty() && line.time.count() >= 0);
    });
    tolerateTypeErrors([&] {
        const ResumeInfo info = ResumeInfo::fromJson(value);
        const auto stored = JsonValue::tryParse(QByteArrayView(info.toJsonBytes()));
        REQUIRE(stored && ResumeInfo::fromJson(*stored) == info);
    });
    tolerateTypeErrors([&] {
        const BootstrapConfig config = BootstrapConfig::fromJson(value);
        const auto stored = JsonValue::tryParse(QByteArrayView(config.toJsonBytes()));
        REQUIRE(stored && BootstrapConfig::fromJson(*stored) == config);
        (void)config.toString();
    });
}

void readSessionAnswers(const JsonValue &value)
{
    // These readers are not wrapped and report rejection by an empty optional. Accepted tokens
    // need a non-blank access token and expiresIn of at least 1.
    if (const auto tokens = AuthSessionTokens::fromJson(value))
        REQUIRE(!tokens->accessToken.trimmed().isEmpty() && tokens->expiresIn >= 1);
    if (const auto url = readAuthorizeUrl(value))
        REQUIRE(!url->isEmpty());
    // An ok envelope must carry defined data. A failed one must carry a non-empty error.
    if (const auto envelope = ResponseEnvelope::read(value))
        REQUIRE(envelope->ok ? !envelope->data.isUndefined() : !envelope->error.isEmpty());
}

void readThemeAndStore(const JsonValue &value)
{
    // ThemePalette::fromJson runs unguarded, so it must accept any value without throwing.
    const ThemePalette palette = ThemePalette::fromJson(value);
    // The cache holds this text and reads it back at the next start.
    const auto cached = JsonValue::tryParse(QByteArrayView(palette.toJsonBytes()));
    REQUIRE(cached && ThemePalette::fromJson(*cached) == palette);
    (void)paletteColorFromJson(value);

    // readUpdateAnswer may throw only UpdateCheckException with code "invalid_response". An
    // available update needs a version, a download URL and a non-empty digest.
    try {
        const UpdateInfo info = readUpdateAnswer(value, QStringLiteral("https://store.example/base/"));
        if (info.available)
            REQUIRE(info.version && info.downloadUrl && info.sha256 && !info.sha256->isEmpty());
    } catch (const UpdateCheckException &error) {
        REQUIRE(error.code() == QLatin1String("invalid_response"));
    }
    // Whatever the input, readStoreError must produce a non-empty message.
    REQUIRE(!readStoreError(value).message().isEmpty());
}

void readTesselDocument(const JsonValue &value)
{
    // readMyRole runs unguarded. The session code and remote playback readers may throw type
    // errors.
    if (const auto role = tessel::readMyRole(value))
        REQUIRE(!role->isEmpty());
    tolerateTypeErrors([&] {
        if (const auto code = tessel::readSessionCode(value))
            REQUIRE(!code->isEmpty());
    });
    tolerateTypeErrors([&] {
        const tessel::RemotePlayback remote = tessel::readRemotePlayback(value);
        for (const QString &id : remote.queueIds)
            REQUIRE(!id.trimmed().isEmpty());
        // A reported position must convert to a non-negative whole number of seconds.
        if (remote.positionSeconds)
            REQUIRE(tessel::wholeSeconds(*remote.positionSeconds) >= 0);
        if (remote.repeat)
            (void)tessel::repeatModeFromText(*remote.repeat);
    });
}

// Runs all four reader groups on one value. It is called on the root and again on an ok envelope's
// data.
void readEverything(const JsonValue &value)
{
    readCatalogue(value);
    readSessionAnswers(value);
    readThemeAndStore(value);
    readTesselDocument(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    // This parse of the plain byte view is the reference for the padded buffer's parse below.
    const auto value = JsonValue::tryParse(bytes);

    // The in-place parse of a buffer with spare room reads the same.
    QByteArray padded;
    // Capacity is reserved for paddingBytes beyond the input, while the content stays exactly the
    // input bytes.
    padded.reserve(qsizetype(size) + JsonValue::paddingBytes);
    padded.append(bytes);
    const auto inPlace = JsonValue::tryParse(padded);
    // Both parses must accept or reject the same input.
    REQUIRE(value.has_value() == inPlace.has_value());
    if (!value) {
        // On rejection, the default-constructed value still goes through the accessor checks, so
        // the run is not wasted.
        checkAccessors(JsonValue());
        return 0;
    }
    REQUIRE(*inPlace == *value);

    // The walk checks accessors on the top three levels and visits every member below them.
    walk(*value, 0);
    readEverything(*value);
    // Most answers arrive in an envelope; the readers then see its "data".
    if (const auto envelope = ResponseEnvelope::read(*value); envelope && envelope->ok)
        readEverything(envelope->data);
    return 0;
}
