/*
 * Rewrites an HLS playlist line by line and keeps each line ending, LF or CRLF, as it was found.
 * Plain URI lines, and the quoted URI attribute of tags, pass through rewriteAddress. That
 * function resolves each against the base and hands http(s) targets to the caller's callback.
 * Whether an address is a playlist or media comes from the tag name for attributes. For URI lines
 * it comes from whether an EXT-X-STREAM-INF tag came before the line.
 */
#include "core/cast/cast_hls_rewrite.h"

namespace calyra {

namespace {

using Proxied = std::function<QUrl(const QUrl &, HlsReference)>;

QByteArray rewriteAddress(QByteArrayView text, const QUrl &base, HlsReference kind, const Proxied &proxied)
{
    // Tolerant parsing accepts stray unencoded characters. An address that is still invalid, or
    // that resolves to any scheme other than http(s), is returned as written.
    const QUrl reference = QUrl::fromEncoded(text.toByteArray(), QUrl::TolerantMode);
    if (!reference.isValid())
        return text.toByteArray();
    const QUrl target = base.resolved(reference);
    if (target.scheme() != QLatin1String("http") && target.scheme() != QLatin1String("https"))
        return text.toByteArray();
    const QUrl replacement = proxied(target, kind);
    return replacement.isEmpty() ? text.toByteArray() : replacement.toEncoded(QUrl::FullyEncoded);
}

// Tags whose URI attribute names another playlist; in every other tag it names media.
HlsReference referenceOfTag(QByteArrayView tag)
{
    for (QByteArrayView name : {"EXT-X-MEDIA", "EXT-X-I-FRAME-STREAM-INF", "EXT-X-RENDITION-REPORT"}) {
        if (tag == name)
            return HlsReference::Playlist;
    }
    return HlsReference::Media;
}

// An attribute list (NAME=value,NAME="quoted, with commas") with its URI attribute rewritten.
QByteArray rewriteTag(QByteArrayView line, const QUrl &base, const Proxied &proxied)
{
    const qsizetype colon = line.indexOf(':');
    if (colon < 0)
        return line.toByteArray();
    // The tag name lies between the '#' and the colon, and sliced(1) drops the '#'. For example,
    // "#EXT-X-MEDIA:TYPE=AUDIO,URI=..." gives "EXT-X-MEDIA".
    const HlsReference kind = referenceOfTag(line.first(colon).trimmed().sliced(1));
    QByteArray out = line.first(colon + 1).toByteArray();
    qsizetype at = colon + 1;
    // Walks one attribute at a time and copies each to out together with its trailing comma. Only
    // a quoted URI value is replaced.
    while (at < line.size()) {
        const qsizetype equals = line.indexOf('=', at);
        if (equals < 0) {
            out += line.sliced(at);
            break;
        }
        const QByteArrayView name = line.sliced(at, equals - at).trimmed();
        qsizetype end = equals + 1;
        // A quoted value may contain commas, so its end is the closing quote, and the search for
        // the separating comma starts after it.
        const bool quoted = end < line.size() && line[end] == '"';
        if (quoted) {
            const qsizetype close = line.indexOf('"', end + 1);
            if (close < 0) {
                // Unterminated: nothing after it can be told apart.
                out += line.sliced(at);
                break;
            }
            end = close + 1;
        }
        const qsizetype comma = line.indexOf(',', end);
        const qsizetype next = comma < 0 ? line.size() : comma + 1;
        if (quoted && name == "URI") {
            // Example: for URI="k" at the start of the list, equals is 3, the closing quote is at
            // 6 and end is 7. The address is the 1 byte at 5. `URI="` is copied before it, and the
            // closing quote plus any comma after it.
            const QByteArrayView address = line.sliced(equals + 2, end - equals - 3);
            out += line.sliced(at, equals + 2 - at);
            out += rewriteAddress(address, base, kind, proxied);
            out += line.sliced(end - 1, next - end + 1);
        } else {
            out += line.sliced(at, next - at);
        }
        at = next;
    }
    return out;
}

} // namespace

QByteArray rewriteHlsPlaylist(QByteArrayView playlist, const QUrl &base, const Proxied &proxied)
{
    QByteArray out;
    // Leaves room to grow, because replacement URLs may be longer than the addresses they replace.
    out.reserve(playlist.size() + playlist.size() / 2);
    bool variantFollows = false;
    qsizetype at = 0;
    while (at < playlist.size()) {
        const qsizetype newline = playlist.indexOf('\n', at);
        const qsizetype next = newline < 0 ? playlist.size() : newline + 1;
        QByteArrayView line = playlist.sliced(at, (newline < 0 ? playlist.size() : newline) - at);
        QByteArrayView ending = playlist.sliced(at + line.size(), next - at - line.size());
        // For CRLF, the '\r' moves from the line into the ending, so a CRLF playlist comes back as
        // CRLF.
        if (line.endsWith('\r')) {
            line.chop(1);
            ending = playlist.sliced(at + line.size(), next - at - line.size());
        }
        const QByteArrayView trimmed = line.trimmed();
        if (trimmed.startsWith("#EXT")) {
            // This tag carries no URI attribute. Its variant playlist is on the next URI line,
            // which this flag marks as a Playlist reference.
            if (trimmed.startsWith("#EXT-X-STREAM-INF"))
                variantFollows = true;
            out += trimmed.contains("URI=") ? rewriteTag(line, base, proxied) : line.toByteArray();
        } else if (!trimmed.isEmpty() && !trimmed.startsWith('#')) {
            // Whitespace around the address is copied back unchanged on both sides.
            const qsizetype lead = trimmed.data() - line.data();
            out += line.first(lead);
            out += rewriteAddress(trimmed, base, variantFollows ? HlsReference::Playlist : HlsReference::Media,
                                  proxied);
            out += line.sliced(lead + trimmed.size());
            // The flag covers only the first URI line after the tag. Tags, comments and blank
            // lines in between leave it set.
            variantFollows = false;
        } else {
            out += line;
        }
        out += ending;
        at = next;
    }
    return out;
}

} // namespace calyra
