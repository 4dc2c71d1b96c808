#pragma once

#include "core/audio/audio_backend.h"

#include <QString>

#include <chrono>
#include <functional>

class QNetworkAccessManager;
class QObject;

namespace calyra {

// mpv reports a stream it could not open only as "loading failed". One small request of our own
// (the first byte, the same headers, redirects followed by hand) tells what the server says.
// `done` receives "HTTP <status>" for an error status, a connection failure as such, or an empty
// text when the server answers normally (the fault is in the file itself). It is not called when
// `context` is destroyed first.
void probeStream(QNetworkAccessManager &network, const AudioSource &source, std::chrono::milliseconds timeout,
                 QObject *context, std::function<void(const QString &)> done);

} // namespace calyra
