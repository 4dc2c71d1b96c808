#pragma once

#include "core/json/json_value.h"
#include "core/models/track.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace calyra {

// The user's last active playback as the server remembers it.
class ResumeInfo
{
public:
    ResumeInfo() = default;
    ResumeInfo(Track track, qint64 positionMs, bool wasPlaying)
        : m_track(std::move(track))
        , m_positionMs(positionMs)
        , m_wasPlaying(wasPlaying)
    {
    }

    // Throws JsonTypeError when "track" is not an object, "position_ms" not a number or null,
    // "was_playing" not a boolean or null, or `object` is not an object.
    [[nodiscard]] static ResumeInfo fromJson(const JsonValue &object);

    [[nodiscard]] const Track &track() const { return m_track; }
    [[nodiscard]] qint64 positionMs() const { return m_positionMs; }
    [[nodiscard]] bool wasPlaying() const { return m_wasPlaying; }

    [[nodiscard]] QJsonObject toJson() const;
    // The same object with its keys in their written order.
    [[nodiscard]] QByteArray toJsonBytes() const;
    [[nodiscard]] QString toString() const;

    friend bool operator==(const ResumeInfo &, const ResumeInfo &) = default;

private:
    Track m_track;
    qint64 m_positionMs = 0;
    bool m_wasPlaying = false;
};

[[nodiscard]] size_t qHash(const ResumeInfo &info, size_t seed = 0) noexcept;

} // namespace calyra
