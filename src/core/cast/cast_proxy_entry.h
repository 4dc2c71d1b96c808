#pragma once

#include "core/cast/cast_media.h"
#include "core/cast/cast_transfer_budget.h"

#include <QByteArray>
#include <QSslConfiguration>
#include <QUrl>

#include <functional>
#include <memory>

namespace calyra {

// One thing the media proxy serves under a random path: an upstream stream, an upstream HLS
// playlist (served with its addresses turned into proxy paths), or a fixed document.
struct CastProxyEntry
{
    enum class Kind { Stream, Playlist, Document };

    Kind kind = Kind::Stream;
    QUrl upstream;
    CastHeaders headers;
    QByteArray body;
    QByteArray contentType;
};

// What a proxy connection needs from its server.
struct CastProxyContext
{
    // Verifies https upstreams.
    QSslConfiguration tls;
    std::shared_ptr<CastTransferBudget> budget;
    // The configured server's origin (see originOf); the bearer goes nowhere else.
    std::function<QString()> serverOrigin;
    // Null for a path that is not registered (any more).
    std::function<std::shared_ptr<const CastProxyEntry>(const QByteArray &path)> lookup;
    // Serves an address found in a playlist; the same entry gives the same proxy URL again.
    std::function<QUrl(std::shared_ptr<const CastProxyEntry> entry)> registerFound;
};

} // namespace calyra
