/*
 * Routes each request that a FakeConnection parses to a scripted answer, and logs it.
 * acceptConnections() wraps every incoming socket in a FakeConnection child that calls dispatch().
 * dispatch() appends the request to the log, emits requestReceived, then picks a handler: the
 * newest exact route for the path, else the longest matching prefix, else a GET route when the
 * request is HEAD, else the fallback, else a built-in 404 JSON body. Tests may change the route
 * list and the log between requests. close() stops listening and drops the connection children.
 */
#include "support/fake_server.h"

#include "support/fake_connection.h"

#include <QJsonObject>

#include <memory>

namespace calyra::test {

namespace {

// A route method of "*" (or "*" passed to requests()) accepts any method; otherwise the comparison
// is exact and case-sensitive, so "get" does not match a "GET" route.
bool methodMatches(const QByteArray &routeMethod, const QByteArray &method)
{
    return routeMethod == "*" || routeMethod == method;
}

} // namespace

FakeServer::FakeServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeServer::acceptConnections);
}

FakeServer::~FakeServer()
{
    close();
}

bool FakeServer::listen(quint16 port, const QHostAddress &address)
{
    // The counter restarts on every listen(), so connectionsAccepted() counts only connections
    // made since then.
    m_connections = 0;
    // Only IPv4 loopback addresses are accepted; ::1 or any non-loopback address returns false
    // without listening.
    if (address.protocol() != QAbstractSocket::IPv4Protocol || !address.isLoopback())
        return false;
    m_address = address;
    return m_server.listen(address, port);
}

void FakeServer::close()
{
    m_server.close();
    // Only direct FakeConnection children are dropped, which are exactly those acceptConnections()
    // created with this server as parent.
    for (auto *connection : findChildren<FakeConnection *>(Qt::FindDirectChildrenOnly))
        connection->drop();
}

quint16 FakeServer::port() const
{
    return m_server.serverPort();
}

QString FakeServer::baseUrl() const
{
    return QStringLiteral("http://%1:%2").arg(m_address.toString()).arg(port());
}

QString FakeServer::url(const QString &path) const
{
    return baseUrl() + path;
}

void FakeServer::on(const QByteArray &method, const QString &path, FakeResponse response)
{
    // The response is moved into the lambda, so every matching request gets the answer as it stood
    // at registration.
    on(method, path, Handler([response = std::move(response)](const RecordedRequest &) { return response; }));
}

void FakeServer::on(const QByteArray &method, const QString &path, Handler handler)
{
    addRoute({method, path, false, std::move(handler)});
}

void FakeServer::onSequence(const QByteArray &method, const QString &path, QList<FakeResponse> responses)
{
    // An empty sequence becomes a single 404, so the handler always has an element to return.
    if (responses.isEmpty())
        responses.append(FakeResponse::status(404));
    // The position lives behind a shared pointer because the lambda is not mutable and dispatch()
    // runs a copy of the handler; every copy advances the same counter.
    auto next = std::make_shared<qsizetype>(0);
    on(method, path, Handler([responses = std::move(responses), next](const RecordedRequest &) {
           // The index is clamped to the last element: with three responses, requests one to three
           // get them in order and the fourth and later requests get the third again.
           const FakeResponse &response = responses.at(qMin(*next, responses.size() - 1));
           ++*next;
           return response;
       }));
}

void FakeServer::onPrefix(const QByteArray &method, const QString &prefix, Handler handler)
{
    addRoute({method, prefix, true, std::move(handler)});
}

void FakeServer::setFallback(Handler handler)
{
    m_fallback = std::move(handler);
}

void FakeServer::clearRoutes()
{
    m_routes.clear();
}

void FakeServer::addRoute(Route route)
{
    // Registering the same kind, method and path again replaces the old route, so at most one of
    // each exists; the new route goes to the end, which findRoute() scans first.
    m_routes.removeIf(
        [&](const Route &r) { return r.prefix == route.prefix && r.method == route.method && r.path == route.path; });
    m_routes.append(std::move(route));
}

const FakeServer::Route *FakeServer::findRoute(const QByteArray &method, const QString &path) const
{
    // Exact routes are tried before any prefix route, newest first.
    for (auto it = m_routes.crbegin(); it != m_routes.crend(); ++it) {
        if (!it->prefix && it->path == path && methodMatches(it->method, method))
            return &*it;
    }
    const Route *best = nullptr;
    for (auto it = m_routes.crbegin(); it != m_routes.crend(); ++it) {
        // The strict > keeps the first prefix met in the newest-first scan, so of two equally long
        // prefixes the newer wins. Example: for /v2/tracks/9, both /v2/ and /v2/tracks/ match, and
        // /v2/tracks/ wins.
        if (it->prefix && path.startsWith(it->path) && methodMatches(it->method, method)
            && (!best || it->path.size() > best->path.size()))
            best = &*it;
    }
    return best;
}

FakeResponse FakeServer::dispatch(const RecordedRequest &request)
{
    // Every request is logged and announced before routing, unrouted ones included.
    m_log.append(request);
    Q_EMIT requestReceived(request);

    const Route *route = findRoute(request.method, request.path);
    // A HEAD request with no HEAD route reuses the GET route for the same path, and only then
    // falls back.
    if (!route && request.method == "HEAD")
        route = findRoute("GET", request.path);
    // A copy: the handler may change the routes while it runs.
    const Handler handler = route ? route->handler : m_fallback;
    if (handler)
        return handler(request);
    return FakeResponse::json(QJsonObject{{"ok", false}, {"error", "not_found"}}, 404);
}

void FakeServer::acceptConnections()
{
    // Drains every pending socket, since one newConnection signal can stand for several
    // connections.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        ++m_connections;
        // The server parents and owns the connection, and close() finds it again; each request it
        // parses goes through dispatch().
        new FakeConnection(
            socket, [this](const RecordedRequest &request) { return dispatch(request); }, this);
    }
}

QList<RecordedRequest> FakeServer::requests() const
{
    return m_log;
}

QList<RecordedRequest> FakeServer::requests(const QByteArray &method, const QString &path) const
{
    QList<RecordedRequest> matching;
    for (const auto &request : m_log) {
        // The path is compared with the decoded path, and "*" as the method counts requests of
        // every method.
        if (methodMatches(method, request.method) && request.path == path)
            matching.append(request);
    }
    return matching;
}

int FakeServer::count(const QByteArray &method, const QString &path) const
{
    return static_cast<int>(requests(method, path).size());
}

RecordedRequest FakeServer::lastRequest() const
{
    // An empty log yields a default-constructed request instead of failing.
    return m_log.isEmpty() ? RecordedRequest{} : m_log.constLast();
}

void FakeServer::clearLog()
{
    m_log.clear();
}

int FakeServer::connectionsAccepted() const
{
    return m_connections;
}

} // namespace calyra::test
