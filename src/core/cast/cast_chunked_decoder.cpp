/*
 * Decodes an HTTP chunked body incrementally as a state machine: a size line, then that many data
 * bytes, then an empty line, repeating until a zero size leads into trailer lines and an empty
 * line completes the body. next() advances one step per call, returning either a span of body data
 * or the bytes of a line it consumed. A partial line is held in m_line across calls. Any malformed
 * or oversized line moves the decoder to Invalid for good.
 */
#include "core/cast/cast_chunked_decoder.h"

#include <utility>

namespace calyra {

namespace {

// A size line with its extensions, and all trailer fields together.
constexpr qsizetype kMaxLineBytes = 1024;
// Each trailer line counts with 2 extra bytes for its terminator, including the empty line that
// ends the trailer.
constexpr qsizetype kMaxTrailerBytes = 16 * 1024;
// 15 hex digits stay far from overflowing.
constexpr qsizetype kMaxSizeDigits = 15;

// Returns -1 for a non-hex character, which ends the digit scan in onLine.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

CastChunkedDecoder::Step CastChunkedDecoder::next(QByteArrayView input)
{
    switch (m_state) {
    case State::Complete:
    case State::Invalid:
        return {};
    case State::Data: {
        // Takes whatever the chunk still lacks: with 10 bytes left and 4 offered, it takes 4 and
        // leaves 6; a later 20-byte input gives 6 and moves to DataEnd.
        const qsizetype take = qsizetype(qMin<quint64>(m_left, quint64(input.size())));
        m_left -= quint64(take);
        if (m_left == 0)
            m_state = State::DataEnd;
        // The data is a view into the caller's input, valid only as long as that buffer is.
        return {take, input.first(take)};
    }
    case State::Size:
    case State::DataEnd:
    case State::Trailer:
        return takeLine(input);
    }
    return {};
}

CastChunkedDecoder::Step CastChunkedDecoder::takeLine(QByteArrayView input)
{
    const qsizetype end = input.indexOf('\n');
    // Consumes through the newline, or all of the input when none has arrived yet, keeping the
    // partial line in m_line.
    const qsizetype take = end < 0 ? input.size() : end + 1;
    // The limit allows kMaxLineBytes plus the CRLF. Input that would exceed it makes the decoder
    // Invalid and is not consumed.
    if (m_line.size() + take > kMaxLineBytes + 2) {
        m_state = State::Invalid;
        return {};
    }
    m_line += input.first(take);
    if (end >= 0) {
        QByteArray line = std::exchange(m_line, {});
        // Accepts a bare LF as well as CRLF.
        line.chop(line.endsWith("\r\n") ? 2 : 1);
        onLine(line);
    }
    return {take, {}};
}

void CastChunkedDecoder::onLine(QByteArrayView line)
{
    switch (m_state) {
    case State::Size: {
        // "1a2b" then optional whitespace and ";extension".
        qsizetype digits = 0;
        quint64 size = 0;
        // For example, "1a;name=v" gives two digits, a size of 26, and the valid rest ";name=v".
        // For "1a x", the rest "x" is refused.
        while (digits < line.size() && hexValue(line[digits]) >= 0) {
            size = size * 16 + quint64(hexValue(line[digits]));
            ++digits;
        }
        const QByteArrayView rest = line.sliced(digits).trimmed();
        // Sixteen or more digits are refused; any wrapped value from the loop is discarded.
        if (digits == 0 || digits > kMaxSizeDigits || (!rest.isEmpty() && !rest.startsWith(';'))) {
            m_state = State::Invalid;
            return;
        }
        m_left = size;
        // A zero size marks the last chunk, and only the trailer remains.
        m_state = size == 0 ? State::Trailer : State::Data;
        return;
    }
    case State::DataEnd:
        // Exactly an empty line must follow the data; anything else makes the body invalid.
        m_state = line.isEmpty() ? State::Size : State::Invalid;
        return;
    case State::Trailer:
        m_trailerBytes += line.size() + 2;
        if (line.isEmpty())
            m_state = State::Complete;
        else if (m_trailerBytes > kMaxTrailerBytes || line.indexOf(':') <= 0)
            m_state = State::Invalid;
        return;
    // Only the line states reach here, because next() calls takeLine for them alone.
    default:
        return;
    }
}

} // namespace calyra
