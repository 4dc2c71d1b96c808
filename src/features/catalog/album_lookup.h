#pragma once

#include <qcoro/qcorotask.h>

#include <QString>

#include <optional>

namespace calyra {

class DataProviders;

// The id of the first album, in the album list's order, whose title is exactly `title` (same
// characters and case, no trimming). Waits for the album list when it is not there yet; nothing
// when no album matches or the list cannot be loaded.
QCoro::Task<std::optional<QString>> findAlbumIdByTitle(DataProviders &data, QString title);

} // namespace calyra
