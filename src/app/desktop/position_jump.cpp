/*
 * Predicts where playback should be by moving the anchored position forward by elapsed time times
 * rate, and reports a reading that lands beyond the tolerance from that prediction.
 */
#include "app/desktop/position_jump.h"

#include <cmath>

namespace calyra {

void PositionJump::anchor(qint64 positionMs, qint64 nowMs, bool playing, double rate)
{
    m_positionMs = positionMs;
    m_atMs = nowMs;
    m_playing = playing;
    m_rate = rate;
    m_anchored = true;
}

bool PositionJump::moved(qint64 positionMs, qint64 nowMs)
{
    // For example, anchored at 10000 ms, playing at rate 1, then read 2500 ms later as 14000:
    // expected 12500, off by 1500, which exceeds 1000, so it is a jump.
    const double expected = m_positionMs + (m_playing ? double(nowMs - m_atMs) * m_rate : 0.0);
    const bool jumped = m_anchored && std::abs(double(positionMs) - expected) > toleranceMs;
    anchor(positionMs, nowMs, m_playing, m_rate);
    return jumped;
}

} // namespace calyra
