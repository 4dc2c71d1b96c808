#pragma once

#include "core/cast/cast_frame.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace calyra {

// Cuts a byte stream into length-prefixed Cast frames and decodes them. Every byte is the
// device's: a body over the cap is fatal (the stream cannot be resynchronised), a body that
// does not decode is dropped and counted while the stream goes on.
class CastFrameReader
{
public:
    // Appends `bytes` and decodes every frame they complete. False once the stream is broken;
    // later calls then do nothing.
    bool feed(QByteArrayView bytes);

    // The frames decoded so far, oldest first; the list is emptied.
    [[nodiscard]] QList<CastFrame> takeFrames();

    [[nodiscard]] bool failed() const { return !m_error.isEmpty(); }
    [[nodiscard]] const QString &error() const { return m_error; }
    [[nodiscard]] int rejectedFrames() const { return m_rejected; }
    [[nodiscard]] qsizetype bufferedBytes() const { return m_buffer.size(); }

private:
    QByteArray m_buffer;
    QList<CastFrame> m_frames;
    QString m_error;
    int m_rejected = 0;
};

// Decodes one frame body; nullopt when it is not a valid, complete message.
[[nodiscard]] std::optional<CastFrame> decodeCastFrameBody(QByteArrayView body);

} // namespace calyra
