#pragma once

#include "core/cast/cast_media.h"

namespace calyra {

// Presents every item to the receiver as an HLS playlist served by the session's proxy: an HLS
// stream through the proxy (its addresses proxied too), anything else as the whole stream in a
// one-segment VOD playlist.
class CalyraCastMediaTransformer final : public CastMediaTransformer
{
public:
    // Throws CastError when the proxy serves nothing (it is not listening).
    CastLoadTarget transform(const CastMediaDescription &media, CastMediaProxy &proxy) override;

    // The receiver takes an HLS segment for a transport stream unless told otherwise; it can be
    // told about packed MP3 and AAC (ADTS). Empty for every other type.
    [[nodiscard]] static QString hlsSegmentFormat(const QString &streamContentType);
};

} // namespace calyra
