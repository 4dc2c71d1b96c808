/*
 * Builds the wire form of a CastFrame: fills the protobuf message, always with version CASTV2_1_0
 * and a payload type matching `binary`, then writes the length prefix and the body into one
 * buffer.
 */
#include "core/cast/cast_frame_writer.h"

#include "core/cast/cast_channel.pb.h"

#include <QtEndian>

namespace calyra {

QByteArray encodeCastFrame(const CastFrame &frame)
{
    using extensions::api::cast_channel::CastMessage;
    CastMessage message;
    // Fields 1 and 5 are required: proto2 writes them even at their zero value once set.
    message.set_protocol_version(CastMessage::CASTV2_1_0);
    message.set_source_id(frame.sourceId.toStdString());
    message.set_destination_id(frame.destinationId.toStdString());
    message.set_namespace_(frame.nameSpace.toStdString());
    if (frame.binary) {
        message.set_payload_type(CastMessage::BINARY);
        message.set_payload_binary(frame.payload.toStdString());
    } else {
        message.set_payload_type(CastMessage::STRING);
        message.set_payload_utf8(frame.payload.toStdString());
    }
    // ByteSizeLong caches the size that SerializeWithCachedSizesToArray relies on, so it must run
    // first. The cap is the same one the reader enforces.
    const size_t size = message.ByteSizeLong();
    if (size > castFrameMaxBody)
        return {};
    // 4 header bytes plus the body. The buffer is left uninitialised because every byte is written
    // next.
    QByteArray out(qsizetype(4 + size), Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(size), out.data());
    message.SerializeWithCachedSizesToArray(reinterpret_cast<uint8_t *>(out.data() + 4));
    return out;
}

} // namespace calyra
