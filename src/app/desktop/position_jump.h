#pragma once

#include <QtGlobal>

namespace calyra {

// Tells a seek from playback moving on: the position is expected to advance with the time that
// passed while playing, at the rate; a position further than the tolerance from that is a jump.
// Times are in milliseconds on any monotonic clock.
class PositionJump
{
public:
    static constexpr qint64 toleranceMs = 1000;

    // A new starting point (another track, play or pause, a new rate): no jump is reported.
    void anchor(qint64 positionMs, qint64 nowMs, bool playing, double rate);
    // True when `positionMs` is not where playback would have carried the last one; either way
    // it becomes the new starting point.
    bool moved(qint64 positionMs, qint64 nowMs);

private:
    qint64 m_positionMs = 0;
    qint64 m_atMs = 0;
    bool m_playing = false;
    double m_rate = 1.0;
    bool m_anchored = false;
};

} // namespace calyra
