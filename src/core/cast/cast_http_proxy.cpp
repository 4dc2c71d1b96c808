/*
 * Serves registered streams, playlists and fixed documents over HTTP at random paths on one local
 * IPv4 address. Each registration becomes a shared entry keyed by its path. Each accepted socket
 * gets a CastProxyConnection whose context looks entries up here, shares the TLS settings,
 * transfer budget and origin callback, and hands back addresses found in playlists through
 * addFound. Registering requires a listening server, because URLs carry its address and port.
 */
#include "core/cast/cast_http_proxy.h"

#include "core/cast/cast_proxy_connection.h"

#include <QRandomGenerator>

#include <array>

namespace calyra {

namespace {

// A receiver opens a handful; more only come from something that should not be there.
constexpr qsizetype kMaxConnections = 32;

// 128 random bits from the system's generator, so a path cannot be guessed.
QByteArray randomPath()
{
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    // 4 words of 4 bytes give 16 bytes, written as 32 hex characters after the slash.
    return '/' + QByteArray(reinterpret_cast<const char *>(words.data()), sizeof(words)).toHex();
}

} // namespace

CastHttpProxy::CastHttpProxy(std::function<QString()> serverOrigin, QObject *parent)
    : QObject(parent)
    , m_serverOrigin(std::move(serverOrigin))
{
    connect(&m_server, &QTcpServer::newConnection, this, &CastHttpProxy::acceptConnections);
}

CastHttpProxy::~CastHttpProxy()
{
    close();
}

bool CastHttpProxy::listen(const QHostAddress &address)
{
    // toIPv4Address also converts an IPv4-mapped IPv6 address, so ::ffff:a.b.c.d listens on
    // a.b.c.d.
    bool ipv4 = false;
    const quint32 value = address.toIPv4Address(&ipv4);
    const QHostAddress local(value);
    // Zero is the any-address. It is refused along with broadcast and multicast, which leaves only
    // unicast.
    if (!ipv4 || value == 0 || local == QHostAddress(QHostAddress::Broadcast) || local.isMulticast())
        return false;
    // Listening again on the same address keeps the port and the registrations. Another address
    // closes first, dropping every registration, because the URLs carry the old address.
    if (m_server.isListening()) {
        if (m_server.serverAddress() == local)
            return true;
        close();
    }
    // Port 0 lets the system pick an ephemeral port.
    return m_server.listen(local, 0);
}

void CastHttpProxy::close()
{
    m_server.close();
    m_entries.clear();
    m_foundPaths.clear();
    // Every connection is dropped here, whereas clearRegistrations drops only those still
    // transferring.
    dropConnections(false);
}

QUrl CastHttpProxy::registerStream(const QUrl &upstream, const CastHeaders &headers)
{
    auto entry = std::make_shared<CastProxyEntry>();
    entry->kind = CastProxyEntry::Kind::Stream;
    entry->upstream = upstream;
    entry->headers = headers;
    return add(std::move(entry));
}

QUrl CastHttpProxy::registerPlaylist(const QUrl &upstream, const CastHeaders &headers)
{
    auto entry = std::make_shared<CastProxyEntry>();
    entry->kind = CastProxyEntry::Kind::Playlist;
    entry->upstream = upstream;
    entry->headers = headers;
    return add(std::move(entry));
}

QUrl CastHttpProxy::registerDocument(const QByteArray &body, const QByteArray &contentType)
{
    auto entry = std::make_shared<CastProxyEntry>();
    entry->kind = CastProxyEntry::Kind::Document;
    entry->body = body;
    entry->contentType = contentType;
    return add(std::move(entry));
}

void CastHttpProxy::clearRegistrations()
{
    m_entries.clear();
    m_foundPaths.clear();
    // Idle kept-alive connections stay open. Those mid-transfer are cut, so nothing keeps flowing
    // for a removed entry.
    dropConnections(true);
}

QUrl CastHttpProxy::add(std::shared_ptr<const CastProxyEntry> entry)
{
    if (!m_server.isListening())
        return {};
    QByteArray path = randomPath();
    // Draws again on a collision, so an existing path is never overwritten.
    while (m_entries.contains(path))
        path = randomPath();
    m_entries.emplace(path, std::move(entry));
    return urlOf(path);
}

QUrl CastHttpProxy::addFound(std::shared_ptr<const CastProxyEntry> entry)
{
    // The key joins the kind, the encoded upstream URL and every header in order. The same address
    // found again with the same headers therefore maps to its existing path, while different
    // headers get a new one.
    QByteArray key = QByteArray::number(int(entry->kind)) + ' ' + entry->upstream.toEncoded();
    for (const auto &[name, value] : entry->headers)
        key += '\n' + name + ": " + value;
    const QByteArray known = m_foundPaths.value(key);
    // A remembered path is reused only while its entry is still registered.
    if (!known.isEmpty() && m_entries.contains(known))
        return urlOf(known);
    QUrl url = add(std::move(entry));
    // The URL is empty when the proxy is not listening, and nothing is remembered then.
    if (!url.isEmpty())
        m_foundPaths.insert(key, url.path().toLatin1());
    return url;
}

QUrl CastHttpProxy::urlOf(const QByteArray &path) const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    // The host is the listening IPv4 literal that the receiver connects to.
    url.setHost(m_server.serverAddress().toString());
    url.setPort(m_server.serverPort());
    url.setPath(QString::fromLatin1(path));
    return url;
}

void CastHttpProxy::acceptConnections()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // Connections already destroyed leave null QPointers; these are pruned before counting
        // against the limit.
        m_connections.removeAll(nullptr);
        if (m_connections.size() >= kMaxConnections) {
            // Over the limit, the socket is aborted at once and scheduled for deletion rather than
            // served.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        CastProxyContext context;
        context.tls = m_tls;
        context.budget = m_budget;
        context.serverOrigin = m_serverOrigin;
        // The lookup reads m_entries at the time of each request, so an entry removed later is no
        // longer found by open connections. An unknown path yields a null pointer.
        context.lookup = [this](const QByteArray &path) { return m_entries.value(path); };
        context.registerFound = [this](std::shared_ptr<const CastProxyEntry> entry) {
            return addFound(std::move(entry));
        };
        m_connections.append(new CastProxyConnection(socket, context, this));
    }
}

void CastHttpProxy::dropConnections(bool onlyTransferring)
{
    // Iterates a copy, leaving m_connections free to change while connections are dropped, then
    // prunes the pointers that went null.
    const QList<QPointer<CastProxyConnection>> connections = m_connections;
    for (const QPointer<CastProxyConnection> &connection : connections) {
        if (connection && (!onlyTransferring || connection->isTransferring()))
            connection->drop();
    }
    m_connections.removeAll(nullptr);
}

} // namespace calyra
