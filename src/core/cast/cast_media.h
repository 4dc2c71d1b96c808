#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <optional>

namespace calyra {

enum class CastMediaType { Hls, Mp4 };

using CastHeaders = QList<QPair<QByteArray, QByteArray>>;

// What the controller asks a session to play.
struct CastMediaDescription
{
    QUrl url;
    CastMediaType type = CastMediaType::Mp4;
    // Sent upstream by the proxy, and only to the configured server's origin.
    CastHeaders headers;
    QString title;
    QUrl imageUrl;
    std::optional<qint64> startPositionMs;
    std::optional<qint64> durationMs;
    // The stream's own Content-Type as the type detection saw it (lower-case; empty when unknown).
    QString streamContentType;
};

// What the receiver is told to load.
struct CastLoadTarget
{
    QUrl url;
    QString contentType;
    // "mp3", "aac", ... when the playlist's single segment is not a transport stream; empty otherwise.
    QString hlsSegmentFormat;
};

// The HTTP server inside the application through which a receiver fetches what it plays. It
// serves only what was registered, under unguessable paths, on one local address.
class CastMediaProxy
{
public:
    virtual ~CastMediaProxy() = default;

    // Listens on `address` (the local end of the connection to the device), never on all
    // interfaces. False when it cannot.
    virtual bool listen(const QHostAddress &address) = 0;
    // Stops serving and forgets every registration.
    virtual void close() = 0;

    // Serves `upstream` (streamed, Range passed through) under a fresh path; `headers` go upstream
    // except the bearer, which only goes to the configured server's origin.
    virtual QUrl registerStream(const QUrl &upstream, const CastHeaders &headers) = 0;
    // Serves the HLS playlist at `upstream` like a stream, with every address in it (nested
    // playlists, segments, keys) turned into a path of the proxy that serves it in turn; `headers`
    // go along only to the playlist's own origin.
    virtual QUrl registerPlaylist(const QUrl &upstream, const CastHeaders &headers) = 0;
    // Serves a fixed body under a fresh path.
    virtual QUrl registerDocument(const QByteArray &body, const QByteArray &contentType) = 0;
    // Forgets every registration; the server stays up.
    virtual void clearRegistrations() = 0;
};

// Decides how one item is presented to the receiver through the session's proxy.
class CastMediaTransformer
{
public:
    virtual ~CastMediaTransformer() = default;
    virtual CastLoadTarget transform(const CastMediaDescription &media, CastMediaProxy &proxy) = 0;
};

} // namespace calyra
