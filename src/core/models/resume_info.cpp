/*
 * Reads, writes and prints the resume record: a track, a position and a playing flag. fromJson
 * requires a track object but lets a missing position fall back to 0 and accepts a missing or null
 * flag. toJsonBytes nests the track's own ordered bytes. qHash mixes the track's hash with the two
 * scalar members.
 */
#include "core/models/resume_info.h"

#include "core/models/json_field_rules.h"
#include "core/models/json_object_writer.h"
#include "core/models/json_type_error.h"

#include <QHashFunctions>

namespace calyra {

ResumeInfo ResumeInfo::fromJson(const JsonValue &object)
{
    if (!object.isObject())
        throw JsonTypeError("ResumeInfo", "an object", object.type());
    const JsonValue track = object["track"];
    // Unlike the other members, the track has no fallback, so a missing or null track throws.
    if (!track.isObject())
        throw JsonTypeError("ResumeInfo.track", "an object", track.type());
    const JsonValue wasPlaying = object["was_playing"];
    // Only null, missing or a boolean get past this check.
    if (!wasPlaying.isNullish() && !wasPlaying.isBool())
        throw JsonTypeError("ResumeInfo.wasPlaying", "a boolean or null", wasPlaying.type());
    // The position follows integerPart: missing or null gives 0, and fractions truncate, so 1234.8
    // gives 1234.
    return ResumeInfo(Track::fromJson(track), json_rules::integerPart(object["position_ms"], "ResumeInfo.positionMs"),
                      wasPlaying.toBool());
}

QJsonObject ResumeInfo::toJson() const
{
    return QJsonObject{
        {QStringLiteral("track"), m_track.toJson()},
        {QStringLiteral("position_ms"), m_positionMs},
        {QStringLiteral("was_playing"), m_wasPlaying},
    };
}

QByteArray ResumeInfo::toJsonBytes() const
{
    // The track is embedded as raw bytes from its own toJsonBytes, which keeps that record's key
    // order inside this one.
    return JsonObjectWriter()
        .raw("track", m_track.toJsonBytes())
        .integer("position_ms", m_positionMs)
        .boolean("was_playing", m_wasPlaying)
        .finish();
}

QString ResumeInfo::toString() const
{
    return QStringLiteral("ResumeInfo(track: %1, positionMs: %2, wasPlaying: %3)")
        .arg(m_track.toString(), QString::number(m_positionMs),
             m_wasPlaying ? QStringLiteral("true") : QStringLiteral("false"));
}

size_t qHash(const ResumeInfo &info, size_t seed) noexcept
{
    // The track's hash is computed with the same seed and then combined with the position and
    // flag, so equal records hash equally.
    return qHashMulti(seed, QLatin1StringView("ResumeInfo"), qHash(info.track(), seed), info.positionMs(),
                      info.wasPlaying());
}

} // namespace calyra
