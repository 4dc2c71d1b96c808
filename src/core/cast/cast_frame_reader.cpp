/*
 * Splits the device's byte stream into 4-byte big-endian length prefixes and bodies, decodes each
 * body through the Cast protobuf message into a CastFrame, and queues the results until takeFrames
 * collects them. feed keeps any incomplete tail in the buffer for the next call. An oversized
 * announced length sets the error, and every later feed then returns false at once. A body that
 * fails to decode is counted and skipped, because its length prefix still tells where the next
 * frame begins.
 */
#include "core/cast/cast_frame_reader.h"

#include "core/cast/cast_channel.pb.h"

#include <QLoggingCategory>
#include <QtEndian>

namespace calyra {

Q_LOGGING_CATEGORY(lcCastFrames, "calyra.cast.frames")

namespace {

using extensions::api::cast_channel::CastMessage;

constexpr qsizetype headerSize = 4;

} // namespace

std::optional<CastFrame> decodeCastFrameBody(QByteArrayView body)
{
    CastMessage message;
    // Unknown fields are skipped. Required fields are checked here rather than by ParseFromArray,
    // which would log every hostile frame through protobuf's own logger.
    if (!message.ParsePartialFromArray(body.data(), static_cast<int>(body.size())) || !message.IsInitialized())
        return std::nullopt;
    // A message of any other protocol version is treated as undecodable rather than read on a
    // guess.
    if (message.protocol_version() != CastMessage::CASTV2_1_0)
        return std::nullopt;
    CastFrame frame;
    frame.sourceId = QString::fromStdString(message.source_id());
    frame.destinationId = QString::fromStdString(message.destination_id());
    frame.nameSpace = QString::fromStdString(message.namespace_());
    frame.binary = message.payload_type() == CastMessage::BINARY;
    // The payload field must match the declared type; the other one is ignored.
    if (frame.binary) {
        if (!message.has_payload_binary())
            return std::nullopt;
        frame.payload = QByteArray::fromStdString(message.payload_binary());
    } else {
        if (!message.has_payload_utf8())
            return std::nullopt;
        frame.payload = QByteArray::fromStdString(message.payload_utf8());
    }
    return frame;
}

bool CastFrameReader::feed(QByteArrayView bytes)
{
    if (failed())
        return false;
    m_buffer.append(bytes.data(), bytes.size());
    qsizetype offset = 0;
    while (m_buffer.size() - offset >= headerSize) {
        const quint32 length = qFromBigEndian<quint32>(m_buffer.constData() + offset);
        // Checked before waiting for the body, so a huge announced length can never make the
        // buffer grow toward it.
        if (length > castFrameMaxBody) {
            m_error = QStringLiteral("frame of %1 bytes exceeds the %2-byte limit").arg(length).arg(castFrameMaxBody);
            m_buffer.clear();
            return false;
        }
        // Example: with 14 bytes buffered and a length of 20, the loop stops and all 14 bytes stay
        // until the rest arrives.
        if (m_buffer.size() - offset - headerSize < qsizetype(length))
            break;
        const QByteArrayView body(m_buffer.constData() + offset + headerSize, length);
        offset += headerSize + length;
        if (auto frame = decodeCastFrameBody(body)) {
            m_frames.append(std::move(*frame));
        } else {
            ++m_rejected;
            qCWarning(lcCastFrames) << "dropped an undecodable frame of" << length << "bytes";
        }
    }
    // Consumed bytes are removed once, after the loop, rather than once per frame. offset always
    // stops on a frame boundary, so the kept tail begins with a header.
    m_buffer.remove(0, offset);
    return true;
}

QList<CastFrame> CastFrameReader::takeFrames()
{
    // std::exchange hands over the queued frames and leaves m_frames empty in a single step.
    return std::exchange(m_frames, {});
}

} // namespace calyra
