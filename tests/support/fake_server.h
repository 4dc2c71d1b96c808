#pragma once

#include "support/fake_response.h"
#include "support/recorded_request.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <functional>

namespace calyra::test {

using Handler = std::function<FakeResponse(const RecordedRequest &)>;

// An HTTP/1.1 server on 127.0.0.1 (or another 127.0.0.x) for tests, on the test's own
// event loop: scripted answers per path, a log of what was received, and faults on demand.
class FakeServer : public QObject
{
    Q_OBJECT
public:
    explicit FakeServer(QObject *parent = nullptr);
    ~FakeServer() override;

    // 127.0.0.x only; another address than 127.0.0.1 stands for a host of its own.
    bool listen(quint16 port = 0, const QHostAddress &address = QHostAddress(QHostAddress::LocalHost));
    // Stops listening and drops every open connection.
    void close();
    [[nodiscard]] quint16 port() const;
    [[nodiscard]] QString baseUrl() const;                // "http://<address>:<port>"
    [[nodiscard]] QString url(const QString &path) const; // baseUrl() + path

    // Exact routes match the decoded path (query ignored); the latest registration for a
    // (method, path) wins. Method "*" matches any method; HEAD falls back to GET routes.
    void on(const QByteArray &method, const QString &path, FakeResponse response);
    void on(const QByteArray &method, const QString &path, Handler handler);
    // Successive answers for successive requests; the last one repeats.
    void onSequence(const QByteArray &method, const QString &path, QList<FakeResponse> responses);
    // Any path that starts with prefix; exact routes win, then the longest prefix.
    void onPrefix(const QByteArray &method, const QString &prefix, Handler handler);
    // Answers every request no route matches (default: 404 {"ok":false,"error":"not_found"}).
    void setFallback(Handler handler);
    void clearRoutes();

    [[nodiscard]] QList<RecordedRequest> requests() const;
    [[nodiscard]] QList<RecordedRequest> requests(const QByteArray &method, const QString &path) const;
    [[nodiscard]] int count(const QByteArray &method, const QString &path) const;
    [[nodiscard]] RecordedRequest lastRequest() const;
    void clearLog();
    // TCP connections accepted since listen(); tells whether the client reused connections.
    [[nodiscard]] int connectionsAccepted() const;

Q_SIGNALS:
    void requestReceived(const calyra::test::RecordedRequest &request);

private:
    struct Route
    {
        QByteArray method;
        QString path;
        bool prefix = false;
        Handler handler;
    };

    void acceptConnections();
    FakeResponse dispatch(const RecordedRequest &request);
    [[nodiscard]] const Route *findRoute(const QByteArray &method, const QString &path) const;
    void addRoute(Route route);

    QTcpServer m_server;
    QHostAddress m_address{QHostAddress::LocalHost};
    QList<Route> m_routes;
    Handler m_fallback;
    QList<RecordedRequest> m_log;
    int m_connections = 0;
};

} // namespace calyra::test
