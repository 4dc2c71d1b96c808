#pragma once

#include <QByteArrayView>

#include <optional>
#include <utility>

namespace calyra {

// The pieces of HTTP/1.1 message syntax that the proxy's request and response parsers share.
// Everything they look at is untrusted.

[[nodiscard]] bool isHttpToken(QByteArrayView text);
// A field value as it may be passed on: no control bytes but tab (so no line breaks).
[[nodiscard]] bool isHttpFieldValue(QByteArrayView text);
// Whether the comma-separated list holds `token` (case-insensitive).
[[nodiscard]] bool httpListHas(QByteArrayView list, QByteArrayView token);
// The line starting at `from` without its line ending (CRLF or a bare LF), and where the next one
// starts; none while the line is not complete.
[[nodiscard]] std::optional<std::pair<QByteArrayView, qsizetype>> httpLineAt(QByteArrayView buffer, qsizetype from);

} // namespace calyra
