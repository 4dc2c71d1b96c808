#pragma once

#include "core/models/track.h"

#include <qcoro/qcorotask.h>

#include <QJsonObject>
#include <QList>

#include <memory>

namespace calyra {

class HttpClient;

// Typed access to the user's library endpoints (favourites).
class LibraryClient
{
public:
    explicit LibraryClient(std::shared_ptr<HttpClient> http);

    [[nodiscard]] QCoro::Task<QList<Track>> getFavorites() const;
    // body: {"trackId": <track identifier>}; the server flips the track's state.
    [[nodiscard]] QCoro::Task<> toggleFavorite(const QJsonObject &body) const;

private:
    std::shared_ptr<HttpClient> m_http;
};

} // namespace calyra
