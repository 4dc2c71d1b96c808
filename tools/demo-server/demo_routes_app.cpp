/*
 * Registers the public routes a client reads before signing in: a bootstrap document with
 * capabilities, endpoint prefixes and theme, the theme on its own, and an HTML page at the root
 * that shows the server's address. Both the bootstrap and /theme take their colours from
 * palette(), so they send the same theme.
 */
#include "demo_server.h"

#include <QJsonObject>

namespace calyra::demo {

namespace {

QJsonObject palette()
{
    // Distinct from the client's built-in palette, so that a synced theme is visible at a glance.
    return QJsonObject{
        {"theme_colors",
         QJsonObject{
             {"gold", "#FF5EEAD4"},
             {"secondary", "#F9A8D4"},
             {"text", "#F1F5F9"},
             {"bg_dark", "#0B1320"},
             {"bg_surface", "#111C2E"},
             {"bg_card", "#18263D"},
         }},
        {"amoled", false},
    };
}

QByteArray indexPage(const QString &base)
{
    return QStringLiteral(R"(<!doctype html>
<html lang="fr"><head><meta charset="utf-8"><title>Serveur de démonstration Orvane</title></head>
<body style="font-family: sans-serif; background: #0b1320; color: #f1f5f9; padding: 2em">
<h1>Serveur de démonstration</h1>
<p>Adresse du serveur à saisir dans Calyra : <code>%1</code></p>
</body></html>
)")
        .arg(base.toHtmlEscaped())
        .toUtf8();
}

} // namespace

void installAppRoutes(DemoServer &server)
{
    using Access = DemoServer::Access;

    // The stream and cover prefixes advertised here are among the prefixes that installMediaRoutes
    // serves, so URLs built from them reach those handlers.
    server.route("GET", apiV2 + QStringLiteral("/bootstrap"), Access::Public, [](const RecordedRequest &) {
        return FakeResponse::envelope(QJsonObject{
            {"capabilities",
             QJsonObject{
                 {"lyrics", true}, {"favorites", true}, {"playlists", true}, {"tessel", true}, {"resume", true}}},
            {"endpoints",
             QJsonObject{{"stream", apiV2 + QStringLiteral("/stream/")},
                         {"covers", apiV2 + QStringLiteral("/covers/")}}},
            {"api_version", "2"},
            {"theme", palette()},
        });
    });

    server.route("GET", apiV2 + QStringLiteral("/theme"), Access::Public,
                 [](const RecordedRequest &) { return FakeResponse::envelope(palette()); });

    // The handler holds the server by reference, so the server must outlive its routes; baseUrl is
    // read on each request and HTML-escaped before it goes into the page.
    server.route("GET", QStringLiteral("/"), Access::Public, [&server](const RecordedRequest &) {
        return FakeResponse::text(indexPage(server.baseUrl()), 200, "text/html; charset=utf-8");
    });
}

} // namespace calyra::demo
