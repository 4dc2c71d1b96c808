#include "core/cast/cast_hls_rewrite.h"

#include <cstdint>
#include <cstdlib>

using namespace calyra;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input(data, qsizetype(size));
    const QUrl base(QStringLiteral("https://music.example/hls/a/playlist.m3u8?x=1"));

    // With nothing proxied the playlist comes back byte for byte.
    const QByteArray same = rewriteHlsPlaylist(input, base, [](const QUrl &, HlsReference) { return QUrl(); });
    if (same != input)
        std::abort();

    int found = 0;
    const QByteArray rewritten = rewriteHlsPlaylist(input, base, [&](const QUrl &target, HlsReference) {
        if (!target.isValid()
            || (target.scheme() != QLatin1String("http") && target.scheme() != QLatin1String("https")))
            std::abort();
        return QUrl(QStringLiteral("http://10.0.0.2:4000/p%1").arg(++found));
    });
    // Addresses are replaced within their lines: lines are neither added nor lost.
    if (rewritten.count('\n') != input.count('\n') || (found == 0 && rewritten != input))
        std::abort();
    return 0;
}
