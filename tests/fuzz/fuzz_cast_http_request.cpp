/*
 * Parses arbitrary bytes as a Cast HTTP request head and checks the verdict. An incomplete head
 * never exceeds kCastHttpMaxHeadBytes, and an invalid one carries one of four error statuses. A
 * complete one must meet the request rules below and parse again from its head alone. Any broken
 * rule calls std::abort, which libFuzzer reports as a finding.
 */
#include "core/cast/cast_http_request.h"

#include <cstdint>
#include <cstdlib>

using namespace calyra;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input(data, qsizetype(size));
    const CastHttpParse parse = parseCastHttpRequest(input);
    switch (parse.state) {
    case CastHttpParse::State::Incomplete:
        // A head that could still grow is never past the limit.
        if (input.size() > kCastHttpMaxHeadBytes)
            std::abort();
        return 0;
    case CastHttpParse::State::Invalid:
        // The only statuses allowed are 400, 405, 431 and 505: bad request, method not allowed,
        // header fields too large and version not supported.
        if (parse.errorStatus != 400 && parse.errorStatus != 405 && parse.errorStatus != 431
            && parse.errorStatus != 505)
            std::abort();
        return 0;
    case CastHttpParse::State::Complete:
        break;
    }
    const CastHttpRequest &request = parse.request;
    // consumed counts the head's bytes. It must be at least one and no more than the input, so the
    // head slice taken below stays in range.
    if (parse.consumed <= 0 || parse.consumed > input.size() || !request.path.startsWith('/'))
        std::abort();
    if (request.method != "GET" && request.method != "HEAD" && request.method != "OPTIONS")
        std::abort();
    for (const auto &[name, value] : request.headers) {
        if (name.isEmpty() || value.contains('\r') || value.contains('\n'))
            std::abort();
    }
    // The head alone reads the same: nothing after it was looked at.
    const CastHttpParse again = parseCastHttpRequest(input.first(parse.consumed));
    if (again.state != CastHttpParse::State::Complete || again.consumed != parse.consumed
        || again.request.path != request.path)
        std::abort();
    return 0;
}
