#pragma once

#include "core/audio/audio_backend.h"

#include <QMap>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace calyra {

class AuthRefreshService;
class SettingsRepository;

// The headers to try once more after the server refused a stream's token (HTTP 401). A queue
// keeps the token it was built with: when the stored token has changed since, that one is tried
// without asking the server; otherwise the token is refreshed first. None when the stream is not on
// the server's origin or no usable token could be had.
QCoro::Task<std::optional<QMap<QString, QString>>>
renewStreamCredentials(SettingsRepository &settings, AuthRefreshService &refreshService, AudioSource refused);

// The headers of a stream as they should go out now: a stream on the server's origin that
// carries a token is sent the one stored now; anything else keeps its own headers.
QMap<QString, QString> currentStreamCredentials(const SettingsRepository &settings, const AudioSource &source);

} // namespace calyra
