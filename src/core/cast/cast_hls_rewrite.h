#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QUrl>

#include <functional>

namespace calyra {

// What an address in an HLS playlist points at.
enum class HlsReference {
    Playlist, // a variant or rendition playlist (of a multivariant playlist)
    Media,    // a segment, a key, an initialisation section
};

// The playlist with each of its http(s) addresses (the URI lines and the URI attributes of tags),
// resolved against `base` (the playlist's own address), replaced by what `proxied` gives for it.
// Everything else is kept byte for byte, and so is an address `proxied` gives no URL for.
[[nodiscard]] QByteArray rewriteHlsPlaylist(QByteArrayView playlist, const QUrl &base,
                                            const std::function<QUrl(const QUrl &target, HlsReference kind)> &proxied);

} // namespace calyra
