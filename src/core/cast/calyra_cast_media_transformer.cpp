/*
 * Turns a cast media description into the load target the receiver is given, always an HLS
 * playlist URL served by the proxy. An HLS item has its playlist registered with the proxy
 * directly. Any other item is registered as a proxied stream, and a generated one-segment VOD
 * playlist around that stream is registered as a document. The segment format is taken from the
 * stream's content type. An empty URL from any registration becomes a CastError.
 */
#include "core/cast/calyra_cast_media_transformer.h"

#include "core/cast/cast_error.h"
#include "core/cast/cast_hls_playlist.h"

namespace calyra {

namespace {

// Used both as the returned content type and, as Latin-1 bytes, as the type under which the
// generated playlist document is served.
const QString kHlsContentType = QStringLiteral("application/x-mpegURL");

} // namespace

CastLoadTarget CalyraCastMediaTransformer::transform(const CastMediaDescription &media, CastMediaProxy &proxy)
{
    if (media.type == CastMediaType::Hls) {
        const QUrl playlist = proxy.registerPlaylist(media.url, media.headers);
        if (playlist.isEmpty())
            throw CastError(QStringLiteral("the media proxy is not running"));
        // The segment format stays empty here; for an HLS source it is left to the receiver.
        return {playlist, kHlsContentType, {}};
    }
    const QUrl stream = proxy.registerStream(media.url, media.headers);
    if (stream.isEmpty())
        throw CastError(QStringLiteral("the media proxy is not running"));
    // The playlist points at the proxied stream URL rather than the source, so the receiver also
    // fetches the audio through the proxy.
    const QUrl playlist = proxy.registerDocument(singleSegmentVodPlaylist(stream, media.durationMs),
                                                 kHlsContentType.toLatin1());
    if (playlist.isEmpty())
        throw CastError(QStringLiteral("the media proxy is not running"));
    return {playlist, kHlsContentType, hlsSegmentFormat(media.streamContentType)};
}

QString CalyraCastMediaTransformer::hlsSegmentFormat(const QString &streamContentType)
{
    // Only the media type before any parameters counts, compared without case: "Audio/MPEG;
    // charset=x" becomes "audio/mpeg" and yields "mp3".
    const QString type = streamContentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    if (type == QLatin1String("audio/mpeg") || type == QLatin1String("audio/mp3"))
        return QStringLiteral("mp3");
    if (type == QLatin1String("audio/aac") || type == QLatin1String("audio/aacp")
        || type == QLatin1String("audio/x-aac"))
        return QStringLiteral("aac");
    return {};
}

} // namespace calyra
