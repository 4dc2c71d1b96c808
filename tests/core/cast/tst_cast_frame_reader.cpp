/*
 * Tests CastFrameReader on streams of 4-byte big-endian length-prefixed CastMessage protobuf
 * frames delivered in arbitrary chunks, and checks that encodeCastFrame and the reader agree.
 * Helpers build bodies by hand: completeMessage sets all required fields, and partial
 * serialization lets a test put on the wire a message with a required field cleared.
 * readsHostileStreams feeds each chunk in turn, then compares the decoded frames, the rejected
 * count and whether the stream stayed usable. A body that fails to parse is counted and skipped. A
 * length over castFrameMaxBody breaks the stream for good. Another test swaps protobuf's log
 * handler to prove that rejected frames produce no log output.
 */
#include "core/cast/cast_channel.pb.h"
#include "core/cast/cast_frame_reader.h"
#include "core/cast/cast_frame_writer.h"

#include <google/protobuf/stubs/logging.h>

#include <QTest>
#include <QtEndian>

using namespace calyra;
using extensions::api::cast_channel::CastMessage;

namespace {

// A non-binary heartbeat-namespace frame whose payload defaults to a PING JSON text; decoded
// frames are compared against its nameSpace.
CastFrame sampleFrame(const QByteArray &payload = R"({"type":"PING"})")
{
    return CastFrame{QStringLiteral("receiver-0"), QStringLiteral("sender-0"),
                     QStringLiteral("urn:x-cast:com.google.cast.tp.heartbeat"), false, payload};
}

// Writes the length big-endian, e.g. 300 (0x12C) becomes 00 00 01 2C.
QByteArray lengthPrefix(quint32 length)
{
    QByteArray header(4, Qt::Uninitialized);
    qToBigEndian(length, header.data());
    return header;
}

// Prefixes any raw body with its own size, valid or not, so tests can frame bodies the writer
// would never produce.
QByteArray framed(const QByteArray &body)
{
    return lengthPrefix(quint32(body.size())) + body;
}

CastMessage completeMessage()
{
    CastMessage message;
    message.set_protocol_version(CastMessage::CASTV2_1_0);
    message.set_source_id("receiver-0");
    message.set_destination_id("sender-0");
    message.set_namespace_("urn:x-cast:com.google.cast.tp.heartbeat");
    message.set_payload_type(CastMessage::STRING);
    message.set_payload_utf8(R"({"type":"PING"})");
    return message;
}

QByteArray serialized(const CastMessage &message)
{
    // Partial serialization skips the required-field check, so a message with cleared fields still
    // reaches the reader, which must reject it itself.
    return QByteArray::fromStdString(message.SerializePartialAsString());
}

// A valid frame whose body is exactly `bodySize` bytes long.
QByteArray frameWithBodySize(qsizetype bodySize)
{
    // The search assumes the encoding adds fewer than 100 bytes beyond the payload; if no payload
    // size lands exactly on bodySize, the result is empty, and the data function checks for that.
    for (qsizetype payload = bodySize - 100; payload < bodySize; ++payload) {
        QByteArray frame = encodeCastFrame(sampleFrame(QByteArray(payload, 'x')));
        if (frame.size() - 4 == bodySize)
            return frame;
    }
    return {};
}

// Bumped by countProtobufLog; reset before the test that reads it.
int protobufLogLines = 0;

void countProtobufLog(google::protobuf::LogLevel, const char *, int, const std::string &)
{
    ++protobufLogLines;
}

// The last piece may be shorter, e.g. 10 bytes in pieces of 4 give 4, 4 and 2.
QList<QByteArray> chopped(const QByteArray &bytes, qsizetype size)
{
    QList<QByteArray> chunks;
    for (qsizetype at = 0; at < bytes.size(); at += size)
        chunks.append(bytes.mid(at, size));
    return chunks;
}

} // namespace

class TestCastFrameReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsHostileStreams_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("rejected");
        QTest::addColumn<bool>("intact");

        const QByteArray good = encodeCastFrame(sampleFrame());
        QTest::newRow("one frame") << QList<QByteArray>{good} << 1 << 0 << true;
        // Both the length and the body must be assembled across many feed calls.
        QTest::newRow("byte by byte") << chopped(good + good, 1) << 2 << 0 << true;
        QTest::newRow("split inside the length")
            << QList<QByteArray>{good.left(2), good.mid(2) + good.left(3), good.mid(3)} << 2 << 0 << true;
        // An incomplete frame is not an error: nothing is decoded and the reader waits for more
        // bytes.
        QTest::newRow("truncated body waits") << QList<QByteArray>{good.chopped(1)} << 0 << 0 << true;
        QTest::newRow("truncated length waits") << QList<QByteArray>{good.left(3)} << 0 << 0 << true;
        const QByteArray largest = frameWithBodySize(castFrameMaxBody);
        QVERIFY(!largest.isEmpty());
        // A body exactly at the cap is accepted, even when it arrives in 1500-byte pieces.
        QTest::newRow("largest body") << chopped(largest, 1500) << 1 << 0 << true;
        // One byte over the cap breaks the stream, even though a good frame follows in the same
        // chunk.
        QTest::newRow("one byte over the cap")
            << QList<QByteArray>{lengthPrefix(castFrameMaxBody + 1) + good} << 0 << 0 << false;
        // Refused from the prefix alone, without waiting for four gigabytes of body.
        QTest::newRow("length 0xFFFFFFFF") << QList<QByteArray>{lengthPrefix(0xFFFFFFFF)} << 0 << 0 << false;
        // The frame before the oversized prefix is still decoded, but the next chunk is ignored.
        QTest::newRow("over the cap after a good frame")
            << QList<QByteArray>{good + lengthPrefix(1 << 20), good} << 1 << 0 << false;
        // A zero-length body counts as a rejected frame, and reading carries on with the next
        // frame.
        QTest::newRow("empty body") << QList<QByteArray>{lengthPrefix(0) + good} << 1 << 1 << true;
        QTest::newRow("garbage body, then a good frame")
            << QList<QByteArray>{framed(QByteArray::fromHex("ffffffffffffffffff01")) + good} << 1 << 1 << true;
        QTest::newRow("length-delimited field running past the body")
            << QList<QByteArray>{framed(QByteArray::fromHex("12ff7f41")) + good} << 1 << 1 << true;

        CastMessage noNamespace = completeMessage();
        noNamespace.clear_namespace_();
        QTest::newRow("missing namespace") << QList<QByteArray>{framed(serialized(noNamespace))} << 0 << 1 << true;
        CastMessage noVersion = completeMessage();
        noVersion.clear_protocol_version();
        QTest::newRow("missing protocol version") << QList<QByteArray>{framed(serialized(noVersion))} << 0 << 1 << true;
        CastMessage noType = completeMessage();
        noType.clear_payload_type();
        QTest::newRow("missing payload type") << QList<QByteArray>{framed(serialized(noType))} << 0 << 1 << true;
        CastMessage noPayload = completeMessage();
        noPayload.clear_payload_utf8();
        QTest::newRow("text type without text") << QList<QByteArray>{framed(serialized(noPayload))} << 0 << 1 << true;
        // protocol_version = 1: an unknown enum value, so the required field counts as missing.
        const QByteArray otherVersion = QByteArray::fromHex("0801") + serialized(completeMessage()).mid(2);
        QTest::newRow("unknown protocol version") << QList<QByteArray>{framed(otherVersion)} << 0 << 1 << true;
        // Field 99 (varint) and field 100 (bytes) from a newer peer.
        const QByteArray extended = serialized(completeMessage()) + QByteArray::fromHex("981807a20603616263");
        // Unknown fields neither reject the frame nor break the stream.
        QTest::newRow("unknown fields skipped") << QList<QByteArray>{framed(extended)} << 1 << 0 << true;
    }

    void readsHostileStreams()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(int, frames);
        QFETCH(int, rejected);
        QFETCH(bool, intact);

        CastFrameReader reader;
        bool ok = true;
        for (const QByteArray &chunk : chunks)
            ok = reader.feed(chunk) && ok;
        const QList<CastFrame> decoded = reader.takeFrames();
        QCOMPARE(decoded.size(), frames);
        QCOMPARE(reader.rejectedFrames(), rejected);
        QCOMPARE(ok, intact);
        // failed() must agree with what feed returned.
        QCOMPARE(!reader.failed(), intact);
        if (!intact) {
            QVERIFY(!reader.error().isEmpty());
            // A broken stream stays broken: nothing more is buffered or decoded.
            QVERIFY(!reader.feed(encodeCastFrame(sampleFrame())));
            QVERIFY(reader.takeFrames().isEmpty());
            QCOMPARE(reader.bufferedBytes(), 0);
        }
        for (const CastFrame &frame : decoded)
            QCOMPARE(frame.nameSpace, sampleFrame().nameSpace);
    }

    void hostileFramesStayOutOfProtobufsLog()
    {
        // A device sending broken frames in a loop must not fill stderr.
        CastMessage partial = completeMessage();
        partial.clear_namespace_();
        protobufLogLines = 0;
        // SetLogHandler returns the previous handler, which is put back once the frames are fed so
        // later code logs as before.
        auto *previous = google::protobuf::SetLogHandler(&countProtobufLog);
        CastFrameReader reader;
        QVERIFY(reader.feed(framed(serialized(partial)) + framed(QByteArray::fromHex("ffffffffffffffffff01"))));
        google::protobuf::SetLogHandler(previous);
        // Both bodies are rejected, one for a missing namespace and one for failing to parse, yet
        // the stream stays intact.
        QCOMPARE(reader.rejectedFrames(), 2);
        QCOMPARE(protobufLogLines, 0);
    }

    void writerAndReaderAgree()
    {
        // Non-ASCII text checks that the UTF-8 payload survives the round trip.
        const CastFrame text = sampleFrame(R"({"type":"LOAD","media":{"title":"Été"}})");
        // The explicit length keeps the leading zero byte in the binary payload.
        CastFrame binary = sampleFrame(QByteArray("\x00\x01\xff", 3));
        binary.binary = true;

        CastFrameReader reader;
        QVERIFY(reader.feed(encodeCastFrame(text) + encodeCastFrame(binary)));
        const QList<CastFrame> frames = reader.takeFrames();
        QCOMPARE(frames.size(), 2);
        QCOMPARE(frames.at(0), text);
        QCOMPARE(frames.at(1), binary);
    }

    void writerWritesRequiredZeroFieldsAndRefusesOversize()
    {
        const QByteArray bytes = encodeCastFrame(sampleFrame());
        // protocol_version = 0 and payload_type = 0 are on the wire even though they are zero.
        QVERIFY(bytes.mid(4).startsWith(QByteArray::fromHex("0800")));
        QVERIFY(bytes.contains(QByteArray::fromHex("2800")));
        // The prefix covers the body only, not its own four bytes.
        QCOMPARE(qFromBigEndian<quint32>(bytes.constData()), quint32(bytes.size() - 4));

        // A payload of castFrameMaxBody bytes plus the other fields goes over the cap, so the
        // writer returns an empty array rather than a frame the reader would refuse.
        QVERIFY(encodeCastFrame(sampleFrame(QByteArray(castFrameMaxBody, 'x'))).isEmpty());
    }
};

CALYRA_TEST_GUILESS_MAIN(TestCastFrameReader)
#include "tst_cast_frame_reader.moc"
