/*
 * Holds the channel namespace strings, the fixed sender and receiver ids, the media receiver's app
 * id, and the builders for the JSON payloads sent on those channels.
 */
#pragma once

#include "core/cast/cast_media.h"

#include <QJsonObject>
#include <QString>

namespace calyra::cast {

// Built outside coroutine bodies on purpose: g++ 12 cannot compile QJsonObject initialiser
// lists there.

inline const QString connectionNamespace = QStringLiteral("urn:x-cast:com.google.cast.tp.connection");
inline const QString heartbeatNamespace = QStringLiteral("urn:x-cast:com.google.cast.tp.heartbeat");
inline const QString receiverNamespace = QStringLiteral("urn:x-cast:com.google.cast.receiver");
inline const QString mediaNamespace = QStringLiteral("urn:x-cast:com.google.cast.media");

inline const QString senderId = QStringLiteral("sender-0");
inline const QString platformId = QStringLiteral("receiver-0");
// The Default Media Receiver.
inline const QString mediaReceiverAppId = QStringLiteral("CC1AD845");

// Gives a payload whose only field is its type, for messages that carry nothing else.
[[nodiscard]] QJsonObject typeOnly(const QString &type);
[[nodiscard]] QJsonObject launchRequest(const QString &appId);
[[nodiscard]] QJsonObject loadRequest(const CastMediaDescription &media, const CastLoadTarget &target);
// PLAY, PAUSE, STOP.
[[nodiscard]] QJsonObject mediaCommand(const QString &type, qint64 mediaSessionId);
// Unlike the millisecond fields of CastMediaDescription, the position here is in seconds, and the
// bool picks the resume state.
[[nodiscard]] QJsonObject seekRequest(qint64 mediaSessionId, double positionSeconds, bool resumePlaying);

} // namespace calyra::cast
