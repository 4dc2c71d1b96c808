#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace calyra::demo {

struct TokenPair
{
    QString accessToken;
    QString refreshToken;
    int expiresIn = 0;
};

// Opaque random tokens with expiry, one-use refresh tokens, and the browser sign-in states.
class DemoAuth
{
public:
    explicit DemoAuth(int accessTtlSeconds);

    [[nodiscard]] bool isValidAccess(const QString &token) const;
    // A new pair for a known refresh token, which stops working; none for any other.
    [[nodiscard]] std::optional<TokenPair> refresh(const QString &refreshToken);

    void beginSignIn(const QString &state);
    // Marks a started sign-in as done in the browser; false for a state never started.
    bool authorize(const QString &state);
    [[nodiscard]] bool isPending(const QString &state) const;
    // The pair for an authorised state, handed out once.
    [[nodiscard]] std::optional<TokenPair> takeSignInTokens(const QString &state);

private:
    TokenPair issue();
    void forgetExpired();

    int m_ttlSeconds;
    QHash<QString, qint64> m_accessExpiry; // token -> expiry, ms since epoch
    QHash<QString, bool> m_refreshTokens;
    QHash<QString, bool> m_signIns; // state -> authorised in the browser
};

} // namespace calyra::demo
