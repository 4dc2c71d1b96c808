// The bare cost of the explorer's data: download the catalogue's tracks from a demo server with
// QNetworkAccessManager and parse the answer with simdjson, timing each. The app's "explorer
// chosen -> rows drawn" is set against the sum.
//
//   build/bench/bench_catalog_fetch http://127.0.0.1:PORT [runs]
//
// Signs in through the demo server's own sign-in pages first (not timed). Prints one line a run:
//   download <ms> parse <ms> bytes <n> tracks <n>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

#include <simdjson.h>

#include <cstdio>

namespace {

// Blocks in a local event loop until the reply finishes. On error it prints the message and
// returns an empty array, which callers treat as failure, just as they treat an empty body.
QByteArray get(QNetworkAccessManager &network, const QUrl &url, const QByteArray &token = {})
{
    QNetworkRequest request(url);
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token);
    QNetworkReply *reply = network.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // deleteLater keeps the reply alive for the reads below. It is freed later, when an event loop
    // processes deferred deletions.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(url.toString()), qPrintable(reply->errorString()));
        return {};
    }
    return reply->readAll();
}

// Gives an empty object when the envelope is not JSON or has no "data" object, so the lookups in
// signIn then yield empty strings.
QJsonObject data(const QByteArray &envelope)
{
    return QJsonDocument::fromJson(envelope).object().value(QStringLiteral("data")).toObject();
}

// Sign-in takes three requests with one state value. Start yields an authorize URL; that page is
// fetched and its body discarded; status then yields the access token. Any empty step gives an
// empty token.
QByteArray signIn(QNetworkAccessManager &network, const QString &base)
{
    const QString state = QStringLiteral("bench-fetch");
    QUrl start(base + QStringLiteral("/api/calyra/apps/v2/sso/start"));
    start.setQuery(QUrlQuery{{QStringLiteral("state"), state}});
    const QString authorize = data(get(network, start)).value(QStringLiteral("authorize_url")).toString();
    if (authorize.isEmpty() || get(network, QUrl(authorize)).isEmpty())
        return {};
    QUrl status(base + QStringLiteral("/api/calyra/apps/v2/sso/status"));
    status.setQuery(QUrlQuery{{QStringLiteral("state"), state}});
    return data(get(network, status)).value(QStringLiteral("access_token")).toString().toUtf8();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s BASE_URL [runs]\n", argv[0]);
        return 2;
    }
    const QString base = QString::fromLocal8Bit(argv[1]);
    // There is always at least one run, and a non-numeric count becomes 1.
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    QNetworkAccessManager network;
    const QByteArray token = signIn(network, base);
    if (token.isEmpty()) {
        std::fprintf(stderr, "could not sign in to %s\n", qPrintable(base));
        return 1;
    }
    const QUrl tracks(base + QStringLiteral("/api/calyra/apps/v2/catalog/tracks"));
    // One parser serves every run, so later parses can reuse the buffers the first one allocated.
    simdjson::dom::parser parser;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        const QByteArray body = get(network, tracks, token);
        const double downloadMs = double(clock.nsecsElapsed()) / 1e6;
        if (body.isEmpty())
            return 1;

        clock.restart();
        simdjson::dom::element document;
        // The parse timing also covers locating the data array and taking its size.
        const auto error = parser.parse(body.constData(), size_t(body.size())).get(document);
        simdjson::dom::array rows;
        if (error || document["data"].get_array().get(rows)) {
            std::fprintf(stderr, "the answer does not parse as a list of tracks\n");
            return 1;
        }
        const size_t count = rows.size();
        const double parseMs = double(clock.nsecsElapsed()) / 1e6;
        std::printf("download %.1f parse %.1f bytes %lld tracks %zu\n", downloadMs, parseMs,
                    static_cast<long long>(body.size()), count);
        // Each line is flushed so it appears as soon as its run ends, even when stdout is a pipe.
        std::fflush(stdout);
    }
    return 0;
}
