/*
 * Maps an SsoState's phase to the name the screen reads, and builds changed copies of a state,
 * deciding per copy whether the message is cleared, replaced or kept.
 */
#include "features/auth/sso_state.h"

namespace calyra {

QString SsoState::phaseName() const
{
    switch (m_phase) {
    case Phase::Idle:
        return QStringLiteral("idle");
    case Phase::Connecting:
        return QStringLiteral("connecting");
    case Phase::Waiting:
        return QStringLiteral("waiting");
    case Phase::Done:
        return QStringLiteral("done");
    // Error falls through to the return after the switch, so any phase outside the listed cases
    // also reads as "error".
    case Phase::Error:
        break;
    }
    return QStringLiteral("error");
}

// clearError wins over a given error: copyWith(Phase::Error, message, true) yields an Error state
// with no message.
SsoState SsoState::copyWith(Phase phase, std::optional<QString> error, bool clearError) const
{
    if (clearError)
        return SsoState(phase);
    if (error)
        return SsoState(phase, std::move(error));
    return SsoState(phase, m_error);
}

} // namespace calyra
