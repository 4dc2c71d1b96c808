#pragma once

#include <QByteArray>

namespace calyra::test {

// A mono 16-bit PCM WAV file holding a 440 Hz tone; small enough to serve from memory in tests.
[[nodiscard]] QByteArray testWav(int durationMs, int sampleRate = 22050);

} // namespace calyra::test
