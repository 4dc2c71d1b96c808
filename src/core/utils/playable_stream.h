#pragma once

#include <QMap>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace calyra {

// What is finally handed to the audio player for one stream.
struct PlayableStream
{
    QString url;
    std::optional<QMap<QString, QString>> headers;
};

// The last step before a stream is played; nothing needs resolving on the desktop.
QCoro::Task<PlayableStream> resolvePlayableStreamUrl(std::optional<QMap<QString, QString>> headers, QString url);

} // namespace calyra
