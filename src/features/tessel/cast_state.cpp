/*
 * Builds the next immutable state from the fields that are set in Changes.
 */
#include "features/tessel/cast_state.h"

namespace calyra {

CastState CastState::copyWith(const Changes &changes) const
{
    CastState next = *this;
    if (changes.sessionId)
        next.sessionId = changes.sessionId;
    if (changes.sessionCode)
        next.sessionCode = changes.sessionCode;
    if (changes.role)
        next.role = changes.role;
    if (changes.error)
        next.error = changes.error;
    if (changes.stateVersion)
        next.stateVersion = *changes.stateVersion;
    if (changes.lastSession)
        next.lastSession = changes.lastSession;
    // Applied last, so clearError wins even when an error is given in the same change.
    if (changes.clearError)
        next.error.reset();
    return next;
}

} // namespace calyra
