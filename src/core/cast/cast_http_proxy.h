#pragma once

#include "core/cast/cast_media.h"
#include "core/cast/cast_proxy_entry.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QTcpServer>

#include <functional>
#include <memory>

namespace calyra {

class CastProxyConnection;

// The media proxy as an HTTP/1.1 server of our own on one local IPv4 address and an ephemeral
// port. Streams are fetched upstream by our own client as the receiver reads them (Range passed
// through, the bearer only to the configured server's origin); anything not registered is a 404.
class CastHttpProxy final : public QObject, public CastMediaProxy
{
    Q_OBJECT
public:
    // `serverOrigin` gives the configured server's origin (originOf / serverOrigin) when an
    // upstream request is made.
    explicit CastHttpProxy(std::function<QString()> serverOrigin, QObject *parent = nullptr);
    ~CastHttpProxy() override;

    // IPv4 (or IPv4-mapped) unicast addresses only: a receiver needs an IPv4 literal in the URL,
    // and the wildcard would serve every network the machine is on. Listening again on another
    // address first closes.
    bool listen(const QHostAddress &address) override;
    void close() override;
    // Both give an empty URL while the proxy is not listening.
    QUrl registerStream(const QUrl &upstream, const CastHeaders &headers) override;
    QUrl registerPlaylist(const QUrl &upstream, const CastHeaders &headers) override;
    QUrl registerDocument(const QByteArray &body, const QByteArray &contentType) override;
    // Answers under way are cut: nothing is served for a registration once it is dropped.
    void clearRegistrations() override;

    // How https upstreams are verified; the system's authorities unless set.
    void setUpstreamTls(const QSslConfiguration &tls) { m_tls = tls; }

    [[nodiscard]] bool isListening() const { return m_server.isListening(); }
    [[nodiscard]] QHostAddress address() const { return m_server.serverAddress(); }
    [[nodiscard]] quint16 port() const { return m_server.serverPort(); }

private:
    void acceptConnections();
    QUrl add(std::shared_ptr<const CastProxyEntry> entry);
    QUrl addFound(std::shared_ptr<const CastProxyEntry> entry);
    [[nodiscard]] QUrl urlOf(const QByteArray &path) const;
    void dropConnections(bool onlyTransferring);

    QTcpServer m_server;
    QSslConfiguration m_tls = QSslConfiguration::defaultConfiguration();
    std::shared_ptr<CastTransferBudget> m_budget = std::make_shared<CastTransferBudget>();
    std::function<QString()> m_serverOrigin;
    QHash<QByteArray, std::shared_ptr<const CastProxyEntry>> m_entries;
    // Paths of the addresses found in playlists, so fetching a playlist again adds nothing.
    QHash<QByteArray, QByteArray> m_foundPaths;
    QList<QPointer<CastProxyConnection>> m_connections;
};

} // namespace calyra
