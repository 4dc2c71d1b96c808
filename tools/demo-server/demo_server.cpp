/*
 * Wires the demo server together: it binds the HTTP listener, builds the catalogue, library and
 * resume point from the options, then registers each area's routes. Every route goes through a
 * wrapper that checks the bearer token for signed-in routes and logs the outcome. Unmatched
 * requests are logged by the fallback. Shared path parsing and error envelopes used by the route
 * files live here too.
 */
#include "demo_server.h"

#include <QTextStream>
#include <QUrl>

namespace calyra::demo {

DemoServer::DemoServer(DemoOptions options, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_auth(options.tokenTtlSeconds)
{
}

DemoServer::~DemoServer() = default;

bool DemoServer::start()
{
    // On failure start returns before any route or catalogue is created, leaving only the error
    // text set.
    if (!m_http.listen(m_options.port)) {
        m_error = QStringLiteral("cannot listen on 127.0.0.1:%1").arg(m_options.port);
        return false;
    }
    // The catalogue names loopback addresses relative to the port actually taken.
    m_catalogue = std::make_unique<DemoCatalogue>(m_http.port(), m_options.tracks);
    // The library is built from the catalogue and so must come after it.
    m_library = std::make_unique<DemoLibrary>(*m_catalogue, m_options.favourites);
    // An explicit resume track wins even when resume is off, and starts at 0 ms. Otherwise the
    // default resume point is track t03 at 42 s, paused.
    if (!m_options.resumeTrack.isEmpty())
        m_playback.resume = ResumeState{m_options.resumeTrack, 0, false};
    else if (m_options.resume)
        m_playback.resume = ResumeState{QStringLiteral("t03"), 42'000, false};

    m_http.setFallback([this](const RecordedRequest &request) {
        // API paths get the JSON error envelope clients parse, and anything else a plain-text 404.
        FakeResponse response = request.path.startsWith(QLatin1String("/api/"))
            ? apiError(QStringLiteral("not_found"), 404)
            : FakeResponse::text("Not found\n", 404);
        // The fallback does not pass through wrap, so it logs on its own.
        log(request, response);
        return response;
    });
    installAppRoutes(*this);
    installAuthRoutes(*this);
    installCatalogRoutes(*this);
    installLibraryRoutes(*this);
    installPlaybackRoutes(*this);
    installMediaRoutes(*this);
    installUpdateRoutes(*this);
    return true;
}

void DemoServer::route(const QByteArray &method, const QString &path, Access access, Handler handler)
{
    m_http.on(method, path, wrap(access, std::move(handler)));
}

void DemoServer::routePrefix(const QByteArray &method, const QString &prefix, Access access, Handler handler)
{
    m_http.onPrefix(method, prefix, wrap(access, std::move(handler)));
}

Handler DemoServer::wrap(Access access, Handler handler)
{
    return [this, access, handler = std::move(handler)](const RecordedRequest &request) {
        // Public routes skip the token check entirely. A signed-in route with a missing or expired
        // token never reaches its handler.
        FakeResponse response = access == Access::SignedIn
                && !m_auth.isValidAccess(QString::fromLatin1(request.bearerToken()))
            ? apiError(QStringLiteral("unauthorized"), 401)
            : handler(request);
        log(request, response);
        return response;
    };
}

void DemoServer::log(const RecordedRequest &request, const FakeResponse &response) const
{
    if (!m_options.verbose)
        return;
    // Prints one line such as "GET /path?q=a -> 206 (bytes=0-)", with the query decoded and any
    // Range header shown.
    QString target = request.path;
    if (!request.query.isEmpty())
        target += QLatin1Char('?') + request.query.toString(QUrl::FullyDecoded);
    QTextStream out(stdout);
    out << request.method << ' ' << target << " -> " << response.statusCode;
    if (request.hasHeader("Range"))
        out << " (" << request.header("Range") << ')';
    out << Qt::endl;
}

QStringList segmentsAfter(const RecordedRequest &request, const QString &prefix)
{
    // The prefixes are plain ASCII, so they have the same length encoded and decoded.
    const QString rest = request.rawPath.mid(prefix.size());
    QStringList segments;
    for (const QString &part : rest.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        segments.append(QUrl::fromPercentEncoding(part.toLatin1()));
    return segments;
}

FakeResponse apiError(const QString &code, int status)
{
    return FakeResponse::envelopeError(code, status);
}

} // namespace calyra::demo
