#pragma once

#include "core/cast/cast_media.h"

#include <QByteArray>
#include <QByteArrayView>

namespace calyra {

// The head of an answer from an upstream server, as the proxy's own client reads it.
struct CastHttpResponse
{
    int status = 0;
    CastHeaders headers;
    // -1 when the head gives no length.
    qint64 contentLength = -1;
    bool chunked = false;

    [[nodiscard]] QByteArray header(QByteArrayView name) const;
};

struct CastHttpResponseParse
{
    enum class State { Incomplete, Complete, Invalid };

    State state = State::Incomplete;
    CastHttpResponse response; // when Complete
    qsizetype consumed = 0;    // bytes of the buffer the head took, when Complete
    QByteArray error;          // why, when Invalid
};

// Larger heads, or heads with more fields, are refused: a media server's answer comes nowhere near.
inline constexpr qsizetype kCastUpstreamMaxHeadBytes = 32 * 1024;
inline constexpr qsizetype kCastUpstreamMaxHeaderFields = 100;

// Reads the answer's head at the start of `buffer`. Everything in it is untrusted: a head that is
// malformed, too large, framed ambiguously (Content-Length together with Transfer-Encoding, lengths
// that disagree) or with a transfer coding other than chunked is Invalid as soon as that can be
// told. An interim (1xx) head is Complete like any other; the caller reads the next one after it.
[[nodiscard]] CastHttpResponseParse parseCastHttpResponse(QByteArrayView buffer);

} // namespace calyra
