#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace calyra {

// Takes apart a chunked body as it arrives, in pieces of any size. Chunk extensions and trailer
// fields are read and dropped. Lines are bounded, so input that never ends a line is refused
// rather than kept.
class CastChunkedDecoder
{
public:
    struct Step
    {
        qsizetype consumed = 0;
        QByteArrayView data; // body bytes: a view into the input
    };

    // Reads from the start of `input`; call again with what follows what it consumed. Nothing is
    // consumed once the body is complete or found invalid.
    Step next(QByteArrayView input);

    [[nodiscard]] bool isComplete() const { return m_state == State::Complete; }
    [[nodiscard]] bool isInvalid() const { return m_state == State::Invalid; }

private:
    enum class State { Size, Data, DataEnd, Trailer, Complete, Invalid };

    Step takeLine(QByteArrayView input);
    void onLine(QByteArrayView line);

    State m_state = State::Size;
    quint64 m_left = 0;
    QByteArray m_line;
    qsizetype m_trailerBytes = 0;
};

} // namespace calyra
