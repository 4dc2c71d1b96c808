#pragma once

#include "core/cast/cast_media.h"

#include <QByteArray>
#include <QByteArrayView>

namespace calyra {

// One request as a receiver sends it to the media proxy: no body, origin-form target.
struct CastHttpRequest
{
    QByteArray method;
    QByteArray path; // without the query
    CastHeaders headers;
    bool keepAlive = true;

    [[nodiscard]] QByteArray header(QByteArrayView name) const;
};

// The outcome of reading the head of a request off a connection's buffer.
struct CastHttpParse
{
    enum class State { Incomplete, Complete, Invalid };

    State state = State::Incomplete;
    CastHttpRequest request; // when Complete
    qsizetype consumed = 0;  // bytes of the buffer the head took, when Complete
    int errorStatus = 0;     // 400, 405, 431 or 505 when Invalid
};

// Larger heads (empty lines before them included) are refused: nothing a receiver sends comes
// near it.
inline constexpr qsizetype kCastHttpMaxHeadBytes = 16 * 1024;

// Reads the request at the start of `buffer`. Everything in it is untrusted: a head that is
// malformed, too large, carries a body or asks for another method than GET, HEAD or OPTIONS is
// Invalid as soon as that can be told.
[[nodiscard]] CastHttpParse parseCastHttpRequest(QByteArrayView buffer);

} // namespace calyra
