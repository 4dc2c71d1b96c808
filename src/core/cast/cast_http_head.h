#pragma once

#include "core/cast/cast_media.h"

#include <QByteArray>

namespace calyra {

// The status line and headers of a proxy answer. Every answer, errors included, carries the CORS
// headers a receiver's player needs to read it and its Content-Length / Content-Range.
[[nodiscard]] QByteArray castResponseHead(int status, const CastHeaders &headers, bool closeConnection);

// The headers of an answer to a CORS preflight.
[[nodiscard]] CastHeaders castPreflightHeaders();

} // namespace calyra
