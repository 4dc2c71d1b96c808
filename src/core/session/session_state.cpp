/*
 * Holds the access token, read through the reader at construction and again on each invalidation,
 * plus the require-login flag, and announces their changes.
 */
#include "core/session/session_state.h"

namespace calyra {

SessionState::SessionState(TokenReader readToken, QObject *parent)
    : QObject(parent)
    , m_readToken(std::move(readToken))
    , m_authToken(m_readToken())
{
}

void SessionState::setRequireLogin(bool value)
{
    if (m_requireLogin == value)
        return;
    m_requireLogin = value;
    Q_EMIT requireLoginChanged();
}

void SessionState::invalidateAuthToken()
{
    auto token = m_readToken();
    const bool changed = token != m_authToken;
    m_authToken = std::move(token);
    Q_EMIT authTokenInvalidated();
    if (changed)
        Q_EMIT authTokenChanged();
}

void SessionState::beginSession()
{
    invalidateAuthToken();
    // sessionBegan only when the re-read token is present and non-empty.
    if (signedIn())
        Q_EMIT sessionBegan();
}

} // namespace calyra
