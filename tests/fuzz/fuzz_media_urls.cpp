// The server address as typed, and the cover and stream references the server sends, turned into
// the addresses that are fetched, and the decision to send the token along. Input: the server
// address, the reference and the token, separated by NUL bytes.
#include "core/api/base_url.h"
#include "core/api/url_origin.h"
#include "core/utils/media_urls.h"
#include "core/utils/uri_format_exception.h"

#include "fuzz_require.h"

#include <cstdint>
#include <cstdlib>

using namespace calyra;

namespace {

bool isLoopback(const QString &url)
{
    const QString host = QUrl(url, QUrl::TolerantMode).host();
    return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1");
}

bool isAbsolute(const QString &reference)
{
    const QString trimmed = reference.trimmed();
    return trimmed.startsWith(QLatin1String("http://")) || trimmed.startsWith(QLatin1String("https://"));
}

void checkMediaUrl(const QString &server, const QString &base, const QString &reference, const QString &token,
                   QString (*build)(const QString &, const QString &))
{
    QString url;
    try {
        url = build(base, reference);
    } catch (const UriFormatException &) {
        REQUIRE(isAbsolute(reference));
        return;
    }
    if (!isAbsolute(reference)) {
        REQUIRE(url.startsWith(base));
    } else if (!isLoopback(reference.trimmed())) {
        REQUIRE(url == reference.trimmed());
    } else {
        // The server's own loopback address is never fetched: the configured server is.
        REQUIRE(isLoopback(base) || !isLoopback(url));
    }

    const QMap<QString, QString> headers = mediaRequestHeaders(server, token, url);
    if (headers.isEmpty())
        return;
    REQUIRE(!token.isEmpty() && headers.size() == 1
            && headers.value(QStringLiteral("Authorization")) == QLatin1String("Bearer ") + token);
    const QString origin = originOf(QUrl(url, QUrl::TolerantMode));
    REQUIRE(!origin.isEmpty() && origin == serverOrigin(server));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> fields = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size))
                                         .split('\0');
    const auto field = [&](qsizetype i) { return i < fields.size() ? QString::fromUtf8(fields.at(i)) : QString(); };
    const QString server = field(0);
    const QString reference = field(1);
    const QString token = field(2);

    const QString base = normalizeBaseUrl(server);
    REQUIRE(base.startsWith(QLatin1String("http://")) || base.startsWith(QLatin1String("https://")));
    REQUIRE(normalizeBaseUrl(base) == base && base == base.trimmed());

    checkMediaUrl(server, base, reference, token, &coverUrl);
    checkMediaUrl(server, base, reference, token, &streamUrl);

    try {
        const QString stream = resolveStreamUrl(base, reference, token);
        REQUIRE(isLoopback(base) || !isLoopback(stream));
    } catch (const UriFormatException &) {
    }
    return 0;
}
