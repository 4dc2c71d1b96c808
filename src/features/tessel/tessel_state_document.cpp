/*
 * Turns a session document from the server into this device's role, the session code and the
 * remote playback, and builds the state document this device sends back. The readers look for
 * members at the top level or nested under "state" or "session". They skip values of the wrong
 * type, but throw JsonTypeError when a container they must look into is not an object. Repeat
 * modes are written through the same texts that repeatModeFromText parses.
 */
#include "features/tessel/tessel_state_document.h"

#include "core/models/json_object_writer.h"
#include "core/models/json_type_error.h"

#include <algorithm>
#include <cmath>

namespace calyra::tessel {

namespace {

std::optional<QString> nonEmptyText(const JsonValue &value)
{
    // An empty string counts as absent, like a missing or non-string value.
    if (value.isString() && !value.stringView().empty())
        return value.toString();
    return std::nullopt;
}

// A value as it takes part in the signature: texts as they are, absent as null.
QString signaturePart(const JsonValue &value)
{
    // Null and absent give the same text, so an explicit null "repeat" and a missing one give
    // equal signatures.
    if (value.isNullish())
        return QStringLiteral("null");
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Texts are taken as they are, so the string "true" and the boolean true give the same part.
    if (value.isString())
        return value.toString();
    return QString::fromUtf8(value.toJson());
}

// The member `key` of the document, or when it is absent the one inside "state".
JsonValue memberOrState(const JsonValue &session, const JsonValue &state, std::string_view key)
{
    JsonValue top = session[key];
    // A top-level member of any type other than null wins over the one in "state".
    if (!top.isNullish())
        return top;
    return state[key];
}

} // namespace

std::optional<QString> readMyRole(const JsonValue &session)
{
    for (const JsonValue entry : session["participants"].elements()) {
        // Only the boolean true marks the device's own entry; the text "true" does not count.
        if (!entry.isObject() || !(entry["is_self"].isBool() && entry["is_self"].toBool()))
            continue;
        const JsonValue mode = entry["mode"];
        // A "mode" that is present but empty or not a text does not fall back to "role": mode ""
        // gives nothing here.
        if (auto role = nonEmptyText(mode.isNullish() ? entry["role"] : mode))
            return role;
        // Only the first self entry is read; when it gives no role, the top-level "role" is used
        // and later self entries are not.
        break;
    }
    return nonEmptyText(session["role"]);
}

std::optional<QString> readSessionCode(const JsonValue &session)
{
    JsonValue code = session["code"];
    if (code.isNullish()) {
        const JsonValue inner = session["session"];
        // A top-level code of the wrong type, such as a number, skips this branch and yields
        // nothing.
        if (!inner.isNullish() && !inner.isObject())
            throw JsonTypeError("session", "object", inner.type());
        code = inner["code"];
    }
    return nonEmptyText(code);
}

RemotePlayback readRemotePlayback(const JsonValue &session)
{
    const JsonValue state = session["state"];
    if (!state.isNullish() && !state.isObject())
        throw JsonTypeError("state", "object", state.type());

    JsonValue playback = session["playback"];
    // A top-level "playback" that is not an object is replaced by the one in "state". A top-level
    // "queue", by contrast, wins whenever it is not null.
    if (!playback.isObject())
        playback = state["playback"];

    RemotePlayback remote;
    for (const JsonValue id : memberOrState(session, state, "queue").elements()) {
        if (id.isString() && !id.toString().trimmed().isEmpty())
            remote.queueIds << id.toString();
    }

    // A playback that is not an object reads as an empty one: every member below is absent.
    const JsonValue trackId = playback["track_id"];
    const JsonValue isPlaying = playback["is_playing"];
    const JsonValue position = playback["position_seconds"];
    const JsonValue repeat = playback["repeat"];
    const JsonValue shuffle = playback["shuffle"];
    if (trackId.isString())
        remote.trackId = trackId.toString();
    if (isPlaying.isBool())
        remote.isPlaying = isPlaying.toBool();
    // Any JSON number is accepted here, negative ones included.
    if (position.isNumber())
        remote.positionSeconds = position.toDouble();
    if (repeat.isString())
        remote.repeat = repeat.toString();
    if (shuffle.isBool())
        remote.shuffle = shuffle.toBool();

    // For example, queue a and b, track t, playing true, repeat absent and shuffle false give
    // "a|b~t~true~null~false". An absent track and an empty track text give the same empty part.
    remote.signature = QStringList{remote.queueIds.join(QLatin1Char('|')), remote.trackId.value_or(QString()),
                                   signaturePart(isPlaying), signaturePart(repeat), signaturePart(shuffle)}
                           .join(QLatin1Char('~'));
    return remote;
}

RepeatMode repeatModeFromText(const QString &text)
{
    if (text == QLatin1String("one"))
        return RepeatMode::One;
    // "group" also reads as All, so the text written for Group reads back as All.
    if (text == QLatin1String("group") || text == QLatin1String("all"))
        return RepeatMode::All;
    // The match is case-sensitive: "One" repeats nothing.
    return RepeatMode::None;
}

QString repeatModeText(RepeatMode mode)
{
    switch (mode) {
    case RepeatMode::One:
        return QStringLiteral("one");
    case RepeatMode::Group:
        return QStringLiteral("group");
    case RepeatMode::All:
        return QStringLiteral("all");
    case RepeatMode::None:
        break;
    }
    // None, and any value outside the listed enumerators, end up here.
    return QStringLiteral("none");
}

qint64 wholeSeconds(double seconds)
{
    // A negative absolute seek counts from the end of the file for the engine; the upper bound
    // (about 31,700 years) is far beyond any track and safe to turn into milliseconds.
    constexpr double limit = 1e12;
    // For example, -3.7 gives 0, 12.9 gives 12 and 5e12 gives 1e12.
    return static_cast<qint64>(std::trunc(std::clamp(seconds, 0.0, limit)));
}

QByteArray buildTesselState(const std::optional<MediaItem> &mediaItem, const PlaybackState &playbackState,
                            const QList<MediaItem> &queue, const std::optional<QString> &role)
{
    // "host" is true only when the role is exactly "host"; an absent role gives false.
    const QByteArray session = JsonObjectWriter().boolean("host", role == QLatin1String("host")).finish();

    const QByteArray playback =
        JsonObjectWriter()
            .optionalText("track_id", mediaItem ? std::optional<QString>(mediaItem->id) : std::nullopt)
            .integer("position_seconds",
                     std::chrono::duration_cast<std::chrono::seconds>(playbackState.updatePosition).count())
            .boolean("is_playing", playbackState.playing)
            .text("repeat", repeatModeText(playbackState.repeatMode))
            .boolean("shuffle", playbackState.shuffleMode != ShuffleMode::None)
            .finish();

    // The size check puts a comma before each id except the first: ids a and b give ["a","b"].
    QByteArray ids("[");
    for (const MediaItem &item : queue) {
        if (ids.size() > 1)
            ids.append(',');
        JsonObjectWriter::appendQuoted(ids, item.id.toUtf8());
    }
    ids.append(']');

    // "session", "playback" and "queue" are already JSON and go in raw; "last_command" is always
    // "playback_state".
    return JsonObjectWriter()
        .raw("session", session)
        .raw("playback", playback)
        .raw("queue", ids)
        .text("last_command", QStringLiteral("playback_state"))
        .finish();
}

} // namespace calyra::tessel
