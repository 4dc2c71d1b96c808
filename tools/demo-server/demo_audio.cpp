/*
 * Synthesises deterministic demo music from an AudioSpec and encodes it as mono 16-bit WAV or AIFF
 * at sampleRate. renderAudio runs the pipeline: synthesise mixes table-driven sine notes and pads
 * into a float buffer, toPcm normalises and fades it into 16-bit samples, and encodeWav or
 * encodeAiff prepends the matching header. Every note draws on one shared, lazily built sine table
 * through a 32-bit phase accumulator. AudioStore keeps rendered files per track id in a QCache
 * whose cost is the byte size.
 */
#include "demo_audio.h"

#include <QRandomGenerator>
#include <QtEndian>

#include <array>
#include <cmath>
#include <vector>

namespace calyra::demo {

namespace {

constexpr double pi = 3.14159265358979323846;

// Equal-tempered pitch with MIDI note 69 at 440 Hz: note 57 gives 440 × 2^(−12/12) = 220 Hz, and
// every 12 notes up doubles it.
double noteFrequency(int midi)
{
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Sines from a table with a 32-bit phase accumulator: overtones are just multiples of the phase,
// and a track of several minutes renders in well under a second.
constexpr int tableBits = 12;
const std::array<float, 1 << tableBits> &sineTable()
{
    // Built once, on the first call, as a function-local static; 4096 entries cover exactly one
    // period.
    static const auto table = [] {
        std::array<float, 1 << tableBits> t{};
        for (size_t i = 0; i < t.size(); ++i)
            t[i] = static_cast<float>(std::sin(2.0 * pi * static_cast<double>(i) / static_cast<double>(t.size())));
        return t;
    }();
    return table;
}

inline float sineAt(quint32 phase)
{
    // The top 12 bits of the phase choose the entry, so one full 2^32 turn of the phase reads the
    // table once; phase 0x80000000 reads entry 2048, which is sin(π).
    return sineTable()[phase >> (32 - tableBits)];
}

quint32 phaseStep(double frequency)
{
    // The phase added per sample, as a fraction of one cycle scaled to 2^32: 440 Hz gives about
    // 85.7 million, and unsigned wrap-around closes each cycle.
    return static_cast<quint32>(frequency / sampleRate * 4294967296.0);
}

// A plucked note: sine with two overtones and an exponential decay, added into `out`.
void addNote(std::vector<float> &out, qint64 start, qint64 length, double frequency, double amplitude,
             double decaySeconds)
{
    // Notes in the last bar can run past the buffer, so they are cut here, and the release ramp
    // then ends at the cut.
    const qint64 end = qMin<qint64>(start + length, static_cast<qint64>(out.size()));
    const quint32 step = phaseStep(frequency);
    // The per-sample factor that makes the envelope fall to 1/e after decaySeconds: with 0.5 s
    // that happens after 11,025 samples.
    const auto decay = static_cast<float>(std::exp(-1.0 / (decaySeconds * sampleRate)));
    // 132 samples of linear fade-in and 661 of fade-out before the end keep notes from clicking.
    const auto attack = static_cast<qint64>(0.006 * sampleRate);
    const auto release = static_cast<qint64>(0.03 * sampleRate);
    auto envelope = static_cast<float>(amplitude);
    quint32 phase = 0;
    for (qint64 i = start; i < end; ++i, phase += step, envelope *= decay) {
        float gain = envelope;
        if (i - start < attack)
            gain *= static_cast<float>(i - start) / static_cast<float>(attack);
        if (end - i < release)
            gain *= static_cast<float>(end - i) / static_cast<float>(release);
        // Doubling or tripling the phase wraps modulo 2^32, which gives the exact second and third
        // harmonics without extra accumulators.
        out[i] += gain * (sineAt(phase) + 0.3f * sineAt(2 * phase) + 0.1f * sineAt(3 * phase));
    }
}

// A sustained chord tone with a slow swell.
void addPad(std::vector<float> &out, qint64 start, qint64 length, double frequency, double amplitude)
{
    const qint64 end = qMin<qint64>(start + length, static_cast<qint64>(out.size()));
    const quint32 step = phaseStep(frequency);
    // The envelope rises linearly over the first quarter, holds at 1 and falls over the last
    // quarter; a bar of 57,520 samples swells over 14,380.
    const auto swell = static_cast<float>(0.25 * static_cast<double>(length));
    quint32 phase = 0;
    for (qint64 i = start; i < end; ++i, phase += step) {
        const float envelope = qMin(1.0f, qMin(static_cast<float>(i - start), static_cast<float>(end - i)) / swell);
        out[i] += static_cast<float>(amplitude) * envelope * (sineAt(phase) + 0.15f * sineAt(2 * phase));
    }
}

constexpr std::array<int, 7> majorScale{0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 5> pentatonic{0, 2, 4, 7, 9};
// I V vi IV and a few other common progressions, as scale degrees.
constexpr std::array<std::array<int, 4>, 3> progressions{{{0, 4, 5, 3}, {5, 3, 0, 4}, {0, 5, 3, 4}}};

int chordNote(int root, int degree, int voice)
{
    // Stacks thirds by moving two scale degrees per voice, and an index past 6 moves into the next
    // octave: root 57, degree 5, voice 2 gives index 9, so majorScale[2] = 4 plus 12, which is
    // note 73.
    const int index = degree + 2 * voice;
    return root + majorScale[index % 7] + 12 * (index / 7);
}

std::vector<float> synthesise(const AudioSpec &tune)
{
    // 94,000 ms gives 94,000 × 22,050 / 1000 = 2,072,700 samples; a zero or negative duration
    // yields an empty buffer.
    const auto total = static_cast<qint64>(tune.durationMs) * sampleRate / 1000;
    std::vector<float> out(static_cast<size_t>(qMax<qint64>(total, 0)), 0.0f);
    if (out.empty())
        return out;

    // A steady sine at half scale, with no randomness and no bars.
    if (tune.style == AudioStyle::Tone) {
        const quint32 step = phaseStep(noteFrequency(tune.rootNote));
        quint32 phase = 0;
        for (float &sample : out) {
            sample = 0.5f * sineAt(phase);
            phase += step;
        }
        return out;
    }

    // Seeded from the spec so the same spec always gives the same samples; this holds only while
    // the order of random calls below stays fixed.
    QRandomGenerator random(tune.seed);
    // At 92 bpm a beat is 14,380 samples and a bar is 57,520.
    const auto beat = static_cast<qint64>(60.0 / tune.bpm * sampleRate);
    const qint64 bar = 4 * beat;
    const auto &progression = progressions[random.bounded(static_cast<int>(progressions.size()))];
    int melodyIndex = random.bounded(5);
    for (qint64 barStart = 0, barNumber = 0; barStart < total; barStart += bar, ++barNumber) {
        const int degree = progression[barNumber % 4];
        const int chordRoot = chordNote(tune.rootNote, degree, 0);
        // The bass sounds an octave below the chord root on beats one and three.
        addNote(out, barStart, beat * 2, noteFrequency(chordRoot - 12), 0.22, 0.5);
        addNote(out, barStart + 2 * beat, beat * 2, noteFrequency(chordRoot - 12), 0.18, 0.4);
        switch (tune.style) {
        case AudioStyle::Chords:
            for (int voice = 0; voice < 3; ++voice)
                addPad(out, barStart, bar, noteFrequency(chordNote(tune.rootNote, degree, voice)), 0.09);
            break;
        case AudioStyle::Arpeggio:
            // Eight half-beat notes per bar walk up and down the chord an octave higher.
            for (int step = 0; step < 8; ++step) {
                const int voice = std::array{0, 1, 2, 3, 2, 1, 0, 1}[step];
                addNote(out, barStart + step * beat / 2, beat / 2,
                        noteFrequency(chordNote(tune.rootNote + 12, degree, voice)), 0.12, 0.18);
            }
            break;
        // Melody, and any other style that reaches here, gets quiet pads under a random-walk line.
        default:
            for (int voice = 0; voice < 3; ++voice)
                addPad(out, barStart, bar, noteFrequency(chordNote(tune.rootNote, degree, voice)), 0.04);
            for (int step = 0; step < 8; ++step) {
                if (random.bounded(5) == 0)
                    continue; // a rest now and then keeps the line breathing
                // The line moves by −2 to +2 within 0..9, which is two octaves of the pentatonic
                // scale: index 7 gives pentatonic[2] = 4 plus 12, so root + 28.
                melodyIndex = qBound(0, melodyIndex + random.bounded(-2, 3), 9);
                const int note = tune.rootNote + 12 + pentatonic[melodyIndex % 5] + 12 * (melodyIndex / 5);
                // Each note lasts a beat but a new one starts every half beat, so neighbours
                // overlap.
                addNote(out, barStart + step * beat / 2, beat, noteFrequency(note), 0.16, 0.3);
            }
        }
    }
    return out;
}

std::vector<qint16> toPcm(const std::vector<float> &samples)
{
    float peak = 0.0f;
    for (const float s : samples)
        peak = qMax(peak, std::abs(s));
    // Scales the loudest sample to 0.8; a silent buffer gets gain 0 rather than a division by
    // zero.
    const float gain = peak > 0.0f ? 0.8f / peak : 0.0f;
    // 441 samples, which is 20 ms of fade at each end.
    const auto fade = static_cast<size_t>(0.02 * sampleRate);
    std::vector<qint16> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        float s = samples[i] * gain;
        if (i < fade)
            s *= static_cast<float>(i) / static_cast<float>(fade);
        if (samples.size() - i < fade)
            s *= static_cast<float>(samples.size() - i) / static_cast<float>(fade);
        pcm[i] = static_cast<qint16>(qBound(-1.0f, s, 1.0f) * 32767.0f);
    }
    return pcm;
}

template<typename T>
void putLE(QByteArray &out, T value)
{
    const T le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&le), sizeof(T));
}

template<typename T>
void putBE(QByteArray &out, T value)
{
    const T be = qToBigEndian(value);
    out.append(reinterpret_cast<const char *>(&be), sizeof(T));
}

QByteArray encodeWav(const std::vector<qint16> &pcm)
{
    // Two bytes per mono sample.
    const auto dataBytes = static_cast<quint32>(pcm.size() * 2);
    QByteArray out;
    out.reserve(44 + static_cast<qsizetype>(dataBytes));
    out.append("RIFF");
    // The RIFF size counts everything after its own first 8 bytes: the 36 remaining header bytes
    // plus the data.
    putLE<quint32>(out, 36 + dataBytes);
    out.append("WAVEfmt ");
    putLE<quint32>(out, 16);
    putLE<quint16>(out, 1); // PCM
    putLE<quint16>(out, 1); // mono
    putLE<quint32>(out, sampleRate);
    // Byte rate 44,100 and block align 2 describe one 16-bit channel.
    putLE<quint32>(out, sampleRate * 2);
    putLE<quint16>(out, 2);
    putLE<quint16>(out, 16);
    out.append("data");
    putLE<quint32>(out, dataBytes);
    const qsizetype header = out.size();
    out.resize(header + static_cast<qsizetype>(dataBytes));
    // Byte-swaps where needed and writes the samples straight into the space reserved after the
    // header.
    qToLittleEndian<qint16>(pcm.data(), static_cast<qsizetype>(pcm.size()), out.data() + header);
    return out;
}

// AIFF stores its sample rate as an 80-bit IEEE extended float.
void putExtended(QByteArray &out, quint32 value)
{
    // Finds the highest set bit so it can become the explicit integer bit at position 63: for
    // 22,050 that is bit 14, giving exponent field 16,397 and the value shifted left by 49.
    int exponent = 31;
    while (exponent > 0 && !(value & (1u << exponent)))
        --exponent;
    putBE<quint16>(out, static_cast<quint16>(16383 + exponent));
    putBE<quint64>(out, static_cast<quint64>(value) << (63 - exponent));
}

QByteArray encodeAiff(const std::vector<qint16> &pcm)
{
    const auto dataBytes = static_cast<quint32>(pcm.size() * 2);
    QByteArray out;
    out.reserve(54 + static_cast<qsizetype>(dataBytes));
    out.append("FORM");
    // The FORM size is 4 for "AIFF", 26 for the COMM chunk with its header, 16 for the SSND header
    // with offset and block size, plus the data.
    putBE<quint32>(out, 4 + 26 + 16 + dataBytes);
    out.append("AIFFCOMM");
    putBE<quint32>(out, 18);
    putBE<quint16>(out, 1);
    putBE<quint32>(out, static_cast<quint32>(pcm.size()));
    putBE<quint16>(out, 16);
    putExtended(out, sampleRate);
    out.append("SSND");
    putBE<quint32>(out, 8 + dataBytes);
    // Offset and block size are zero, so the samples start right after these fields.
    putBE<quint32>(out, 0);
    putBE<quint32>(out, 0);
    const qsizetype header = out.size();
    out.resize(header + static_cast<qsizetype>(dataBytes));
    qToBigEndian<qint16>(pcm.data(), static_cast<qsizetype>(pcm.size()), out.data() + header);
    return out;
}

} // namespace

QByteArray renderAudio(const AudioSpec &tune)
{
    const auto pcm = toPcm(synthesise(tune));
    // Any format other than Aiff is encoded as WAV.
    return tune.format == AudioFormat::Aiff ? encodeAiff(pcm) : encodeWav(pcm);
}

QByteArray contentTypeOf(AudioFormat format)
{
    return format == AudioFormat::Aiff ? "audio/aiff" : "audio/wav";
}

AudioStore::AudioStore()
{
    // A budget of 160 MiB, with each entry costing its size in bytes.
    m_cache.setMaxCost(160 * 1024 * 1024);
}

QByteArray AudioStore::file(const QString &trackId, const AudioSpec &tune)
{
    if (const QByteArray *cached = m_cache.object(trackId))
        return *cached;
    auto *rendered = new QByteArray(renderAudio(tune));
    // The copy is taken before insert because QCache::insert deletes an object whose cost exceeds
    // the budget, and may evict it later; the caller's bytes stay valid either way.
    const QByteArray copy = *rendered;
    m_cache.insert(trackId, rendered, static_cast<qsizetype>(rendered->size()));
    return copy;
}

} // namespace calyra::demo
