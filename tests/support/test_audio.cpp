/*
 * Builds a complete WAV file in memory. It writes a 44-byte RIFF header with one PCM fmt chunk and
 * a data chunk, followed by a sine wave as signed 16-bit little-endian mono samples.
 */
#include "support/test_audio.h"

#include <QtEndian>

#include <cmath>
#include <numbers>

namespace calyra::test {

namespace {

void appendLe32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void appendLe16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

} // namespace

QByteArray testWav(int durationMs, int sampleRate)
{
    constexpr quint16 channels = 1;
    constexpr quint16 bytesPerSample = 2;
    // The 64-bit product keeps long durations from overflowing int before the division, and the
    // count truncates: 1000 ms at 22050 Hz gives 22050 samples and 44100 data bytes.
    const auto samples = static_cast<quint32>(qint64(sampleRate) * durationMs / 1000);
    const quint32 dataSize = samples * bytesPerSample * channels;

    QByteArray out;
    out.reserve(44 + static_cast<qsizetype>(dataSize));
    out.append("RIFF");
    // The RIFF size excludes the eight bytes of "RIFF" and this field: the 36 header bytes after
    // it plus the data.
    appendLe32(out, 36 + dataSize);
    out.append("WAVEfmt ");
    appendLe32(out, 16);
    appendLe16(out, 1); // PCM
    appendLe16(out, channels);
    appendLe32(out, static_cast<quint32>(sampleRate));
    appendLe32(out, static_cast<quint32>(sampleRate) * bytesPerSample * channels);
    appendLe16(out, bytesPerSample * channels);
    appendLe16(out, 16);
    out.append("data");
    appendLe32(out, dataSize);
    // This is the phase advance per sample for 440 Hz. An amplitude of 8000 stays inside the
    // signed 16-bit range, and the signed value is cast to unsigned only to write its bytes.
    const double step = 2.0 * std::numbers::pi * 440.0 / sampleRate;
    for (quint32 i = 0; i < samples; ++i)
        appendLe16(out, static_cast<quint16>(static_cast<qint16>(std::lround(8000.0 * std::sin(step * i)))));
    return out;
}

} // namespace calyra::test
