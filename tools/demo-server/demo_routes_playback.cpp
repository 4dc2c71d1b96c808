/*
 * Serves the resume point and the shared-playback sessions of the demo server. Registering the
 * routes also seeds one session, so clients always find a session to read and patch. A PATCH of a
 * session's state bumps its version, stamps the time, records the pushing device and copies the
 * pushed playback into the account's resume point. The resume route then reads that point back.
 * All of this shares the server's playback object and must run after the catalogue exists.
 */
#include "demo_json.h"
#include "demo_server.h"

#include "core/utils/clock.h"

#include <QJsonArray>
#include <QJsonObject>

namespace calyra::demo {

namespace {

const QString demoSessionId = QStringLiteral("demo-session");

// Every caller is told it hosts the session, so no client follows another's (or its own) pushed state.
QJsonObject sessionJson(const TesselSession &session)
{
    // The first entry stands for the caller itself, with no device id, and is prepended to every
    // answer.
    QJsonArray participants{QJsonObject{{"device_id", QJsonValue::Null}, {"is_self", true}, {"mode", "host"}}};
    // Each device that has pushed state is listed as a listener, with its last push time as
    // last_seen.
    for (auto it = session.devices.cbegin(); it != session.devices.cend(); ++it) {
        participants.append(
            QJsonObject{{"device_id", it.key()}, {"is_self", false}, {"mode", "listener"}, {"last_seen", it.value()}});
    }
    return QJsonObject{
        {"id", session.id},
        {"code", session.code},
        {"role", "host"},
        {"participants", participants},
        {"state", session.state},
        {"state_version", session.stateVersion},
        {"updated_at", session.updatedAt},
    };
}

// The pushed playback becomes the account's resume point, as a real server would record it.
void rememberResume(DemoServer &server, const QJsonObject &state)
{
    // A missing "playback" object or "track_id" yields an empty id, which the catalogue check
    // below rejects.
    const QJsonObject playback = state[QStringLiteral("playback")].toObject();
    const QString trackId = playback[QStringLiteral("track_id")].toString();
    // Unknown tracks leave the previous resume point untouched instead of clearing it.
    if (!server.catalogue().track(trackId))
        return;
    // Seconds become whole milliseconds by truncation: 12.3456 s is stored as 12345 ms. A missing
    // is_playing reads as false.
    server.playback().resume = ResumeState{
        trackId,
        static_cast<qint64>(playback[QStringLiteral("position_seconds")].toDouble() * 1000),
        playback[QStringLiteral("is_playing")].toBool(),
    };
}

FakeResponse sessionRequest(DemoServer &server, const QString &prefix, const RecordedRequest &req)
{
    const QStringList segments = segmentsAfter(req, prefix);
    auto &sessions = server.playback().sessions;
    // An empty first segment list (a bare prefix) is treated like an unknown id.
    const auto it = segments.isEmpty() ? sessions.end() : sessions.find(segments[0]);
    if (it == sessions.end())
        return apiError(QStringLiteral("session_not_found"), 404);
    if (segments.size() == 1 && req.method == "GET")
        return FakeResponse::envelope(sessionJson(*it));
    // Routed for every method, so only GET on the session and PATCH on its "state" are accepted.
    // Everything else on a known session gets 405.
    if (segments.size() == 2 && segments[1] == QLatin1String("state") && req.method == "PATCH") {
        const QJsonObject body = req.jsonBody().toObject();
        if (!body[QStringLiteral("state")].isObject())
            return apiError(QStringLiteral("invalid_state"), 400);
        it->state = body[QStringLiteral("state")].toObject();
        // The version never goes backwards and always moves forward. At version 4, a client
        // sending 10 gets 10, one sending 2 gets 5, and one sending nothing (read as 0) gets 5.
        it->stateVersion = qMax(it->stateVersion + 1, body[QStringLiteral("state_version")].toInteger());
        it->updatedAt = Clock::now().toUTC().toString(Qt::ISODateWithMs);
        const QString device = body[QStringLiteral("device_id")].toString();
        // Pushes without a device id still update the state but add no participant.
        if (!device.isEmpty())
            it->devices.insert(device, it->updatedAt);
        rememberResume(server, it->state);
        return FakeResponse::envelope(QJsonObject{{"state_version", it->stateVersion}});
    }
    return apiError(QStringLiteral("method_not_allowed"), 405);
}

} // namespace

void installPlaybackRoutes(DemoServer &server)
{
    using Access = DemoServer::Access;

    server.route("GET", apiV2 + QStringLiteral("/playback/resume-active"), Access::SignedIn,
                 [&server](const RecordedRequest &) {
                     const auto &resume = server.playback().resume;
                     // A resume point naming a track outside the catalogue, for example from
                     // --resume-track, is answered as null rather than an error.
                     const DemoTrack *track = resume ? server.catalogue().track(resume->trackId) : nullptr;
                     if (!track)
                         return FakeResponse::envelope(QJsonValue::Null);
                     return FakeResponse::envelope(QJsonObject{
                         {"track", trackJson(*track, server.library())},
                         {"position_ms", resume->positionMs},
                         {"was_playing", resume->wasPlaying},
                     });
                 });

    // Seeded with empty state and devices, version 0 and the current time. A PATCH therefore makes
    // it version 1 at least.
    server.playback().sessions.insert(demoSessionId,
                                      TesselSession{demoSessionId,
                                                    QStringLiteral("DEMO42"),
                                                    {},
                                                    {},
                                                    0,
                                                    Clock::now().toUTC().toString(Qt::ISODateWithMs)});
    // The older "/sync/" family is served alike for clients that fall back to it.
    for (const QString &family : {QStringLiteral("/tessel/sessions/"), QStringLiteral("/sync/sessions/")}) {
        const QString prefix = apiV2 + family;
        // The prefix is captured by value so each family strips its own prefix. The server is
        // captured by reference and must outlive the routes.
        server.routePrefix("*", prefix, Access::SignedIn, [&server, prefix](const RecordedRequest &req) {
            return sessionRequest(server, prefix, req);
        });
    }
}

} // namespace calyra::demo
