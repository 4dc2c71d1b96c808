/*
 * Hands out random access and refresh tokens and tracks browser sign-ins. A sign-in state is
 * registered with beginSignIn, marked done by authorize and then exchanged once through
 * takeSignInTokens; refresh swaps a refresh token for a new pair. Both paths go through issue,
 * which records the access token's expiry for isValidAccess.
 */
#include "demo_auth.h"

#include "core/utils/clock.h"

#include <QRandomGenerator>

namespace calyra::demo {

namespace {

QString randomToken(const char *prefix)
{
    QByteArray bytes(24, Qt::Uninitialized);
    // Fills 24 bytes as six 32-bit words; base64url without padding turns them into 32 characters
    // after the prefix.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(prefix)
        + QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

DemoAuth::DemoAuth(int accessTtlSeconds)
    : m_ttlSeconds(qMax(1, accessTtlSeconds))
{
}

bool DemoAuth::isValidAccess(const QString &token) const
{
    const auto it = m_accessExpiry.constFind(token);
    return !token.isEmpty() && it != m_accessExpiry.constEnd() && *it > Clock::nowMs();
}

std::optional<TokenPair> DemoAuth::refresh(const QString &refreshToken)
{
    // Removing the token before issuing makes it one-use: a second refresh with it finds nothing.
    if (!m_refreshTokens.remove(refreshToken))
        return std::nullopt;
    return issue();
}

void DemoAuth::beginSignIn(const QString &state)
{
    m_signIns.insert(state, false);
}

bool DemoAuth::authorize(const QString &state)
{
    const auto it = m_signIns.find(state);
    if (it == m_signIns.end())
        return false;
    *it = true;
    return true;
}

bool DemoAuth::isPending(const QString &state) const
{
    return m_signIns.contains(state);
}

std::optional<TokenPair> DemoAuth::takeSignInTokens(const QString &state)
{
    const auto it = m_signIns.constFind(state);
    // The state is erased only once authorised, so polling before the browser finishes leaves it
    // pending.
    if (it == m_signIns.constEnd() || !*it)
        return std::nullopt;
    m_signIns.erase(it);
    return issue();
}

TokenPair DemoAuth::issue()
{
    // Expired access tokens are pruned only here; a token whose expiry equals now counts as
    // expired in both places.
    forgetExpired();
    TokenPair pair{randomToken("at_"), randomToken("rt_"), m_ttlSeconds};
    m_accessExpiry.insert(pair.accessToken, Clock::nowMs() + m_ttlSeconds * 1000LL);
    m_refreshTokens.insert(pair.refreshToken, true);
    return pair;
}

void DemoAuth::forgetExpired()
{
    const qint64 now = Clock::nowMs();
    m_accessExpiry.removeIf([now](const auto &entry) { return entry.value() <= now; });
}

} // namespace calyra::demo
