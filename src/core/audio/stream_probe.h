#pragma once

#include "core/audio/audio_backend.h"

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QObject;

namespace calyra {

// What the server says about a stream mpv could not open.
struct StreamProbeResult
{
    // "HTTP <status>" for an error status, a connection failure as such, or empty when the server
    // answers normally (then the fault is in the file itself, or in a redirect mpv may not follow).
    QString error;
    // The last HTTP status seen; 0 when no answer came.
    int status = 0;
    // Where a redirected stream is finally served from, with the headers that may go there: the
    // original ones along redirects within the origin, none once a redirect leaves it.
    std::optional<AudioSource> redirectedTo;
};

// mpv reports a stream it could not open only as "loading failed". One small request of our own
// (the first byte, the same headers, redirects followed by hand) tells what the server says.
// `done` is not called when `context` is destroyed first.
void probeStream(QNetworkAccessManager &network, const AudioSource &source, std::chrono::milliseconds timeout,
                 QObject *context, std::function<void(const StreamProbeResult &)> done);

} // namespace calyra
