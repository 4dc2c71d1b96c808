/*
 * Serves audio streams and cover images to signed-in clients, each under two path prefixes that
 * have identical handlers. Audio bytes come from server.audio() on each request. Every catalogue
 * cover is rendered once, when the routes are installed, and served from memory after that.
 */
#include "demo_server.h"

#include <QHash>

#include <memory>

namespace calyra::demo {

void installMediaRoutes(DemoServer &server)
{
    using Access = DemoServer::Access;

    // Each handler captures its own prefix, because segmentsAfter has to strip the exact prefix
    // that the request matched.
    for (const QString &prefix : {apiV2 + QStringLiteral("/stream/"), QStringLiteral("/api/calyra/apps/stream/")}) {
        server.routePrefix("GET", prefix, Access::SignedIn, [&server, prefix](const RecordedRequest &req) {
            const QStringList segments = segmentsAfter(req, prefix);
            const DemoTrack *track = segments.size() == 1 ? server.catalogue().track(segments[0]) : nullptr;
            if (!track)
                return apiError(QStringLiteral("not_found"), 404);
            return FakeResponse::bytes(req, server.audio().file(track->id, track->audio),
                                       contentTypeOf(track->audio.format));
        });
    }

    // The shared_ptr lets both cover handlers use one map after this function returns.
    auto covers = std::make_shared<QHash<QString, QByteArray>>();
    for (const CoverSpec &cover : server.catalogue().covers())
        covers->insert(cover.file, renderCover(cover));
    for (const QString &prefix : {apiV2 + QStringLiteral("/covers/"), QStringLiteral("/api/calyra/apps/covers/")}) {
        server.routePrefix("GET", prefix, Access::SignedIn, [covers, prefix](const RecordedRequest &req) {
            const QStringList segments = segmentsAfter(req, prefix);
            const auto it = segments.size() == 1 ? covers->constFind(segments[0]) : covers->constEnd();
            if (it == covers->constEnd())
                return apiError(QStringLiteral("not_found"), 404);
            // The content type comes from the stored file name, which matches the format that
            // renderCover chose, and clients may cache the image for an hour.
            return FakeResponse::bytes(req, *it, coverContentType(it.key()))
                .withHeader("Cache-Control", "private, max-age=3600");
        });
    }
}

} // namespace calyra::demo
