#pragma once

#include <QByteArray>
#include <QString>

namespace calyra {

// One Cast v2 channel message, in our own terms rather than the generated protobuf type.
struct CastFrame
{
    QString sourceId;
    QString destinationId;
    QString nameSpace;
    bool binary = false;
    // UTF-8 text (JSON in every namespace we use) unless `binary`.
    QByteArray payload;

    friend bool operator==(const CastFrame &, const CastFrame &) = default;
};

// The largest body a frame may announce; anything larger ends the connection.
inline constexpr quint32 castFrameMaxBody = 64 * 1024;

} // namespace calyra
