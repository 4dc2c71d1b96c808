/*
 * Parses arbitrary bytes as an upstream HTTP response head and checks each verdict's rules. It
 * then feeds CastChunkedDecoder the bytes after a complete head, or the whole input otherwise. The
 * decoder runs twice: all at once, and in pieces of 1 to 7 bytes. Both runs must agree on body,
 * completion and invalidity. The body may never be longer than the bytes it was decoded from.
 */
#include "core/cast/cast_chunked_decoder.h"
#include "core/cast/cast_http_response.h"

#include <cstdint>
#include <cstdlib>

using namespace calyra;

namespace {

// What one decode produced: the data of every step joined in order, and the decoder's flags once
// the input stopped.
struct Decoded
{
    QByteArray body;
    bool complete = false;
    bool invalid = false;
};

// The body taken apart in pieces of `piece` bytes (0: all at once).
Decoded decode(QByteArrayView input, qsizetype piece)
{
    CastChunkedDecoder decoder;
    Decoded result;
    qsizetype at = 0;
    // The outer loop offers one piece at a time. The inner loop calls next() on the piece until it
    // is used up or a step takes nothing.
    while (at < input.size()) {
        const qsizetype size = piece > 0 ? qMin(piece, input.size() - at) : input.size() - at;
        QByteArrayView rest = input.sliced(at, size);
        while (!rest.isEmpty()) {
            const CastChunkedDecoder::Step step = decoder.next(rest);
            // A step may take no more than it was offered and yield no more than it took. This
            // per-step rule is what bounds the body by the input, checked at the end.
            if (step.consumed < 0 || step.consumed > rest.size() || step.data.size() > step.consumed)
                std::abort();
            result.body += step.data;
            // A step that takes no bytes stops work on this piece. Any bytes left in the piece
            // then end the whole decode at the check below.
            if (step.consumed == 0)
                break;
            rest = rest.sliced(step.consumed);
            // at advances only by consumed bytes, so the next piece starts right after the last
            // byte the decoder took.
            at += step.consumed;
        }
        // Leftover bytes are never offered again, and the later pieces are not fed either.
        if (!rest.isEmpty())
            break;
    }
    result.complete = decoder.isComplete();
    result.invalid = decoder.isInvalid();
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input(data, qsizetype(size));
    const CastHttpResponseParse parse = parseCastHttpResponse(input);
    switch (parse.state) {
    case CastHttpResponseParse::State::Incomplete:
        // A head that could still grow is never past the limit.
        if (input.size() > kCastUpstreamMaxHeadBytes)
            std::abort();
        break;
    case CastHttpResponseParse::State::Invalid:
        if (parse.error.isEmpty())
            std::abort();
        break;
    case CastHttpResponseParse::State::Complete: {
        const CastHttpResponse &response = parse.response;
        // Status must lie in 100 to 599.
        if (parse.consumed <= 0 || parse.consumed > input.size() || response.status < 100 || response.status > 599)
            std::abort();
        // The field count is capped by kCastUpstreamMaxHeaderFields. A chunked response must also
        // leave contentLength negative.
        if (response.headers.size() > kCastUpstreamMaxHeaderFields || (response.chunked && response.contentLength >= 0))
            std::abort();
        for (const auto &[name, value] : response.headers) {
            if (name.isEmpty() || value.contains('\r') || value.contains('\n'))
                std::abort();
        }
        // The head alone reads the same: nothing after it was looked at.
        const CastHttpResponseParse again = parseCastHttpResponse(input.first(parse.consumed));
        if (again.state != CastHttpResponseParse::State::Complete || again.consumed != parse.consumed
            || again.response.status != response.status || again.response.headers != response.headers)
            std::abort();
        break;
    }
    }

    // Whatever follows is tried as a chunked body: taken apart in small pieces it must give what
    // it gives all at once.
    const QByteArrayView body = parse.state == CastHttpResponseParse::State::Complete ? input.sliced(parse.consumed)
                                                                                      : input;
    const Decoded whole = decode(body, 0);
    // The piece size comes from the first body byte: byte 0x0A (10) gives 1 + 10 % 7 = 4. An empty
    // body takes 1, though no piece is cut then.
    const qsizetype piece = body.isEmpty() ? 1 : 1 + static_cast<unsigned char>(body[0]) % 7;
    const Decoded pieces = decode(body, piece);
    if (whole.body != pieces.body || whole.complete != pieces.complete || whole.invalid != pieces.invalid)
        std::abort();
    if (whole.body.size() > body.size())
        std::abort();
    return 0;
}
