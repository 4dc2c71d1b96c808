#pragma once

#include "core/models/track.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>

namespace calyra {

class HttpClientProvider;

// The user's favourites. Not retried: the toggle is not idempotent.
class LibraryRepository
{
public:
    explicit LibraryRepository(HttpClientProvider &clients);

    [[nodiscard]] QCoro::Task<QList<Track>> getFavorites();
    [[nodiscard]] QCoro::Task<> toggleFavorite(const QString &trackId);

private:
    HttpClientProvider *m_clients;
};

} // namespace calyra
