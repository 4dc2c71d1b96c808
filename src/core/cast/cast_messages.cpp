/*
 * Builds the JSON payloads the sender sends to a receiver. loadRequest merges the item's
 * description with the proxy target chosen for it, and the media commands share one shape: a type
 * plus the receiver's mediaSessionId, which seekRequest extends.
 */
#include "core/cast/cast_messages.h"

#include <QJsonArray>

namespace calyra::cast {

QJsonObject typeOnly(const QString &type)
{
    return QJsonObject{{QStringLiteral("type"), type}};
}

QJsonObject launchRequest(const QString &appId)
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("LAUNCH")}, {QStringLiteral("appId"), appId}};
}

QJsonObject loadRequest(const CastMediaDescription &media, const CastLoadTarget &target)
{
    QJsonObject metadata{{QStringLiteral("metadataType"), 0}, {QStringLiteral("title"), media.title}};
    // The images array is only added for a URL that is both valid and non-empty.
    if (media.imageUrl.isValid() && !media.imageUrl.isEmpty()) {
        const QJsonObject image{{QStringLiteral("url"), media.imageUrl.toString(QUrl::FullyEncoded)}};
        metadata.insert(QStringLiteral("images"), QJsonArray{image});
    }
    QJsonObject description{
        {QStringLiteral("contentId"), target.url.toString(QUrl::FullyEncoded)},
        {QStringLiteral("contentType"), target.contentType},
        {QStringLiteral("streamType"), QStringLiteral("BUFFERED")},
        {QStringLiteral("metadata"), metadata},
    };
    // Durations are sent in seconds and only when positive; 90500 ms becomes 90.5, while 0 or an
    // unset value leaves the field out.
    if (media.durationMs && *media.durationMs > 0)
        description.insert(QStringLiteral("duration"), double(*media.durationMs) / 1000.0);
    // The segment format is left out unless the transformer set one.
    if (!target.hlsSegmentFormat.isEmpty())
        description.insert(QStringLiteral("hlsSegmentFormat"), target.hlsSegmentFormat);
    // A missing start position means 0, and a negative one is clamped to 0, so -500 ms is sent as
    // 0.0.
    const qint64 startMs = media.startPositionMs.value_or(0);
    return QJsonObject{
        {QStringLiteral("type"), QStringLiteral("LOAD")},
        {QStringLiteral("autoplay"), true},
        {QStringLiteral("currentTime"), double(std::max<qint64>(0, startMs)) / 1000.0},
        {QStringLiteral("media"), description},
    };
}

QJsonObject mediaCommand(const QString &type, qint64 mediaSessionId)
{
    return QJsonObject{{QStringLiteral("type"), type}, {QStringLiteral("mediaSessionId"), mediaSessionId}};
}

QJsonObject seekRequest(qint64 mediaSessionId, double positionSeconds, bool resumePlaying)
{
    QJsonObject seek = mediaCommand(QStringLiteral("SEEK"), mediaSessionId);
    seek.insert(QStringLiteral("currentTime"), positionSeconds);
    // The choice of resume state decides whether the receiver plays or stays paused after the
    // seek.
    seek.insert(QStringLiteral("resumeState"),
                resumePlaying ? QStringLiteral("PLAYBACK_START") : QStringLiteral("PLAYBACK_PAUSE"));
    return seek;
}

} // namespace calyra::cast
