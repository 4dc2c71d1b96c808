#pragma once

#include <QByteArray>
#include <QCache>
#include <QString>

namespace calyra::demo {

enum class AudioFormat { Wav, Aiff };
enum class AudioStyle { Melody, Arpeggio, Chords, Tone };

// Everything needed to synthesise one track; the same description always gives the same bytes.
struct AudioSpec
{
    AudioFormat format = AudioFormat::Wav;
    AudioStyle style = AudioStyle::Melody;
    qint64 durationMs = 0;
    quint32 seed = 1;
    int bpm = 100;
    int rootNote = 57; // MIDI note of the key's tonic
};

inline constexpr int sampleRate = 22050;

[[nodiscard]] QByteArray renderAudio(const AudioSpec &tune);
[[nodiscard]] QByteArray contentTypeOf(AudioFormat format);

// Rendered files by track id, rendered on first request and kept within a memory budget.
class AudioStore
{
public:
    AudioStore();
    [[nodiscard]] QByteArray file(const QString &trackId, const AudioSpec &tune);

private:
    QCache<QString, QByteArray> m_cache;
};

} // namespace calyra::demo
