#pragma once

#include "core/session/auth_session_tokens.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <memory>
#include <optional>

namespace calyra {

class HttpClient;

// The server's two single sign-on calls. Both paths are sent without a bearer token.
class SsoRepository
{
public:
    explicit SsoRepository(std::shared_ptr<HttpClient> client);

    // The authorisation address bound to `state` (readAuthorizeUrl of the answer).
    QCoro::Task<std::optional<QString>> start(QString state, QString platform);
    // None while the server has no usable token pair for `state`.
    QCoro::Task<std::optional<AuthSessionTokens>> getTokens(QString state);

private:
    std::shared_ptr<HttpClient> m_client;
};

} // namespace calyra
