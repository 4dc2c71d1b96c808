#pragma once

#include "core/json/json_value.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace calyra {

// One playable track of the catalogue. Immutable: changed copies come from copyWith.
class Track
{
public:
    struct Fields
    {
        QString id{};
        QString title{};
        QString artist{};
        std::optional<QString> album{};
        std::optional<QString> coverFile{};
        std::optional<QString> coverUrl{};
        std::optional<QString> streamUrl{};
        qint64 durationMs = 0;
        bool isFavorite = false;

        friend bool operator==(const Fields &, const Fields &) = default;
    };

    // Fields left unset keep the current value; an optional text can be replaced, not cleared.
    struct Changes
    {
        std::optional<QString> id{};
        std::optional<QString> title{};
        std::optional<QString> artist{};
        std::optional<QString> album{};
        std::optional<QString> coverFile{};
        std::optional<QString> coverUrl{};
        std::optional<QString> streamUrl{};
        std::optional<qint64> durationMs{};
        std::optional<bool> isFavorite{};
    };

    Track() = default;
    explicit Track(Fields fields);

    // Never fails for an object: unusable values turn into the field's default.
    // Throws JsonTypeError when `object` is not an object.
    [[nodiscard]] static Track fromJson(const JsonValue &object);

    [[nodiscard]] const QString &id() const { return m_id; }
    [[nodiscard]] const QString &title() const { return m_title; }
    [[nodiscard]] const QString &artist() const { return m_artist; }
    [[nodiscard]] std::optional<QString> album() const { return optional(m_album, Album); }
    [[nodiscard]] std::optional<QString> coverFile() const { return optional(m_coverFile, CoverFile); }
    [[nodiscard]] std::optional<QString> coverUrl() const { return optional(m_coverUrl, CoverUrl); }
    [[nodiscard]] std::optional<QString> streamUrl() const { return optional(m_streamUrl, StreamUrl); }
    [[nodiscard]] qint64 durationMs() const { return m_durationMs; }
    [[nodiscard]] bool isFavorite() const { return m_isFavorite; }
    [[nodiscard]] Fields fields() const;

    [[nodiscard]] Track copyWith(const Changes &changes) const;

    [[nodiscard]] QJsonObject toJson() const;
    // The same object with its keys in their written order.
    [[nodiscard]] QByteArray toJsonBytes() const;
    [[nodiscard]] QString toString() const;

    friend bool operator==(const Track &, const Track &) = default;

private:
    enum Present : quint8 { Album = 1, CoverFile = 2, CoverUrl = 4, StreamUrl = 8 };

    [[nodiscard]] std::optional<QString> optional(const QString &text, Present field) const
    {
        return (m_present & field) != 0 ? std::optional<QString>(text) : std::nullopt;
    }
    void setOptional(QString &text, std::optional<QString> &&value, Present field);

    // An optional text is a text and a bit here: std::optional<QString> costs 8 bytes more each,
    // 3 MB over a 100,000-track list. An absent text is kept null, so equality compares members.
    QString m_id;
    QString m_title;
    QString m_artist;
    QString m_album;
    QString m_coverFile;
    QString m_coverUrl;
    QString m_streamUrl;
    qint64 m_durationMs = 0;
    quint8 m_present = 0;
    bool m_isFavorite = false;
};

[[nodiscard]] size_t qHash(const Track &track, size_t seed = 0) noexcept;

// A list answer: every element must be an object, or the whole list fails with JsonTypeError.
[[nodiscard]] QList<Track> readTrackList(const JsonValue &list);

namespace track_json {

enum class DurationUnit { Milliseconds, Seconds };

struct DurationReading
{
    JsonValue value;
    DurationUnit unit = DurationUnit::Milliseconds;
};

// Each reader returns the first non-null value under its keys, or an Undefined value.
[[nodiscard]] JsonValue readId(const JsonValue &object);
[[nodiscard]] JsonValue readTitle(const JsonValue &object);
[[nodiscard]] JsonValue readArtist(const JsonValue &object);
[[nodiscard]] JsonValue readAlbum(const JsonValue &object);
[[nodiscard]] JsonValue readCoverFile(const JsonValue &object);
[[nodiscard]] JsonValue readCoverUrl(const JsonValue &object);
[[nodiscard]] JsonValue readStreamUrl(const JsonValue &object);
[[nodiscard]] DurationReading readDurationMs(const JsonValue &object);
[[nodiscard]] JsonValue readIsFavorite(const JsonValue &object);

[[nodiscard]] std::optional<QString> coverFileFromJson(const JsonValue &value);
[[nodiscard]] qint64 durationMsFromJson(const JsonValue &value, DurationUnit unit);
[[nodiscard]] bool boolFromJson(const JsonValue &value);

// The "tracks" of an album or playlist: objects are read in order, anything else is skipped;
// a value that is not a list gives no tracks.
[[nodiscard]] QList<Track> tracksFromJson(const JsonValue &value);

} // namespace track_json

} // namespace calyra
