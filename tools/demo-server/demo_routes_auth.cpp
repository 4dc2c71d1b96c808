/*
 * Runs a sign-in handshake keyed on a state string chosen by the client, plus token refresh. The
 * client calls /sso/start with a state, opens the returned authorize URL (which this same server
 * answers), then polls /sso/status with that state until tokens come back. server.auth() carries
 * the state between these steps. Refresh trades a refresh token for a new pair and answers with a
 * bare JSON object.
 */
#include "demo_server.h"

#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

namespace calyra::demo {

namespace {

// expires_in passes through whatever the pair holds, and token_type is always "Bearer".
QJsonObject tokenJson(const TokenPair &pair)
{
    return QJsonObject{
        {"access_token", pair.accessToken},
        {"refresh_token", pair.refreshToken},
        {"expires_in", pair.expiresIn},
        {"token_type", "Bearer"},
    };
}

// Both the title and the message are HTML-escaped; the title fills both the page title and the
// heading.
FakeResponse page(const QString &title, const QString &message, int status)
{
    const QString html = QStringLiteral(R"(<!doctype html>
<html lang="fr"><head><meta charset="utf-8"><title>%1</title></head>
<body style="font-family: sans-serif; background: #0b1320; color: #f1f5f9; text-align: center; padding-top: 15vh">
<h1>%1</h1><p>%2</p></body></html>
)")
                             .arg(title.toHtmlEscaped(), message.toHtmlEscaped());
    return FakeResponse::text(html.toUtf8(), status, "text/html; charset=utf-8");
}

bool usableState(const QString &state)
{
    // Refuses an empty state or one longer than 256 characters before the auth store sees it.
    return !state.isEmpty() && state.size() <= 256;
}

} // namespace

void installAuthRoutes(DemoServer &server)
{
    using Access = DemoServer::Access;

    server.route("GET", apiV2 + QStringLiteral("/sso/start"), Access::Public, [&server](const RecordedRequest &req) {
        // The state is read fully decoded and re-encoded when it is put into the authorize URL, so
        // reserved characters survive the round trip.
        const QString state = req.query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
        if (!usableState(state))
            return apiError(QStringLiteral("missing_state"), 400);
        server.auth().beginSignIn(state);
        QUrl url(server.baseUrl() + QStringLiteral("/demo/authorize"));
        url.setQuery(QUrlQuery{{QStringLiteral("state"), state}});
        return FakeResponse::envelope(QJsonObject{{"authorize_url", url.toString(QUrl::FullyEncoded)}});
    });

    server.route("GET", apiV2 + QStringLiteral("/sso/status"), Access::Public, [&server](const RecordedRequest &req) {
        const QString state = req.query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
        // Tokens are checked before pending, so a state that was just authorized answers with
        // tokens rather than "pending". A state that neither check knows is reported as an error
        // inside a 200 answer.
        if (const auto tokens = server.auth().takeSignInTokens(state))
            return FakeResponse::envelope(tokenJson(*tokens));
        if (server.auth().isPending(state))
            return FakeResponse::envelope(QJsonObject{{"status", "pending"}});
        return apiError(QStringLiteral("unknown_state"), 200);
    });

    // Stands in for the account provider's pages: opening it completes the sign-in.
    server.route("GET", QStringLiteral("/demo/authorize"), Access::Public, [&server](const RecordedRequest &req) {
        const QString state = req.query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
        // When authorize refuses the state, the browser gets a 400 error page instead of the
        // success page.
        if (!server.auth().authorize(state))
            return page(QStringLiteral("Connexion impossible"),
                        QStringLiteral(
                            "Cette demande de connexion est inconnue ou déjà utilisée. Relancez-la depuis Calyra."),
                        400);
        return page(
            QStringLiteral("Connexion réussie"),
            QStringLiteral(
                "Vous êtes connecté au serveur de démonstration. Vous pouvez fermer cette page et revenir à Calyra."),
            200);
    });

    // Bare token object, no envelope.
    server.route("POST", QStringLiteral("/api/auth/refresh"), Access::Public, [&server](const RecordedRequest &req) {
        // A missing or non-string refresh_token reads as empty and gets 400, and a token that
        // refresh rejects gets 401.
        const QString refreshToken = req.jsonBody()[QStringLiteral("refresh_token")].toString();
        if (refreshToken.isEmpty())
            return FakeResponse::json(QJsonObject{{"error", "missing_refresh_token"}}, 400);
        const auto tokens = server.auth().refresh(refreshToken);
        if (!tokens)
            return FakeResponse::json(QJsonObject{{"error", "invalid_refresh_token"}}, 401);
        return FakeResponse::json(tokenJson(*tokens));
    });
}

} // namespace calyra::demo
