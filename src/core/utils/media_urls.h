#pragma once

#include <QMap>
#include <QString>
#include <QUrl>

#include <optional>

namespace calyra {

// Turn a cover or stream reference from the server (a full URL, a path under the
// API, or a bare file name or track id) into a URL on the configured server.
// `base` is used as given: pass the server base the API calls use (normalizeBaseUrl of
// the stored URL), so that a server stored without a scheme still gives fetchable URLs.
// Throws UriFormatException when an http(s) reference, or the base on the loopback
// path, is not a valid URI.
[[nodiscard]] QString coverUrl(const QString &base, const QString &raw);
[[nodiscard]] QString streamUrl(const QString &base, const QString &raw);

// The stream URL of a track: a stream URL that points at the server's loopback
// address is replaced by the track id, so it plays from the configured server.
[[nodiscard]] QString resolveStreamUrl(const QString &base, const std::optional<QString> &trackStreamUrl,
                                       const QString &trackId);

// Same scheme, host and effective port; only http and https URLs have an origin here.
[[nodiscard]] bool isSameOrigin(const QUrl &a, const QUrl &b);

// {"Authorization": "Bearer <token>"} when the token is not empty and `mediaUrl` is on
// the configured server's origin; otherwise no headers, so the token never leaves it.
[[nodiscard]] QMap<QString, QString> mediaRequestHeaders(const QString &serverUrl, const std::optional<QString> &token,
                                                         const QString &mediaUrl);

} // namespace calyra
