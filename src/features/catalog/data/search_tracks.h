#pragma once

#include "core/api/clients/catalog_client.h"

namespace calyra {

// A blank query (empty after trimming) gives no tracks without a request; any other query is
// sent exactly as typed. No retry and no fallback.
[[nodiscard]] QCoro::Task<QList<Track>> searchTracks(const CatalogClient &client, const QString &query);

} // namespace calyra
