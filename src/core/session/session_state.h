#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace calyra {

// The observable session values: the stored access token (re-read when invalidated) and the
// require-login flag.
class SessionState : public QObject
{
    Q_OBJECT
    /// The stored access token, empty when none is stored.
    Q_PROPERTY(QString authToken READ authTokenText NOTIFY authTokenChanged)
    /// True when the user must sign in again.
    Q_PROPERTY(bool requireLogin READ requireLogin WRITE setRequireLogin NOTIFY requireLoginChanged)

public:
    using TokenReader = std::function<std::optional<QString>()>;

    explicit SessionState(TokenReader readToken, QObject *parent = nullptr);

    [[nodiscard]] const std::optional<QString> &authToken() const { return m_authToken; }
    [[nodiscard]] QString authTokenText() const { return m_authToken.value_or(QString()); }
    [[nodiscard]] bool signedIn() const { return m_authToken && !m_authToken->isEmpty(); }
    [[nodiscard]] bool requireLogin() const { return m_requireLogin; }
    void setRequireLogin(bool value);

    // Re-reads the stored token. Always announces authTokenInvalidated; authTokenChanged only
    // when the value differs.
    void invalidateAuthToken();
    // A completed sign-in: re-reads the token and announces a new session, whatever token was
    // stored before. A refresh only invalidates.
    void beginSession();

Q_SIGNALS:
    void sessionBegan();
    void authTokenInvalidated();
    void authTokenChanged();
    void requireLoginChanged();

private:
    TokenReader m_readToken;
    std::optional<QString> m_authToken;
    bool m_requireLogin = false;
};

} // namespace calyra
