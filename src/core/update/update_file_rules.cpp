/*
 * Makes a store-suggested file name usable and brings an announced SHA-256 into the form of a
 * computed one. `updateFileName` replaces unsafe characters, breaks up "..", falls back to a fixed
 * name, trims long names from the left and prefixes Windows device names.
 */
#include "core/update/update_file_rules.h"

#include <QRegularExpression>

namespace calyra {

namespace {

constexpr qsizetype kMaxFileNameLength = 200;

bool isWindowsDeviceName(const QString &name)
{
    static const QRegularExpression device(QRegularExpression::anchoredPattern(
                                               QStringLiteral("(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9])")),
                                           QRegularExpression::CaseInsensitiveOption);
    // Only the part before the first dot is tested, so "nul.txt" and "COM1.tar.gz" both match.
    return device.match(name.section(QLatin1Char('.'), 0, 0)).hasMatch();
}

} // namespace

QString updateFileName(const std::optional<QString> &suggested)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_.\\-]"));
    QString name = suggested.value_or(QString());
    name.replace(unsafe, QStringLiteral("_"));
    // "a..b" becomes "a__b", and "..." becomes "__.".
    name.replace(QLatin1String(".."), QLatin1String("__"));
    if (name.isEmpty() || name == QLatin1String("."))
        return QString::fromLatin1(updateFallbackFileName);
    // Keeps the extension, which tells the system how to open the file.
    if (name.size() > kMaxFileNameLength)
        name = name.right(kMaxFileNameLength);
    // After the cut, which can bring a device name to the front.
    if (isWindowsDeviceName(name))
        name = QLatin1Char('_') + (name.size() < kMaxFileNameLength ? name : name.mid(1));
    return name;
}

std::optional<QString> normalizedSha256(const std::optional<QString> &announced)
{
    static const QRegularExpression digestForm(QRegularExpression::anchoredPattern(QStringLiteral("[a-f0-9]{64}")));
    // Trimmed and lower-cased first, so " ABC…" with 64 upper-case digits still matches.
    const QString digest = announced.value_or(QString()).trimmed().toLower();
    if (!digestForm.match(digest).hasMatch())
        return std::nullopt;
    return digest;
}

} // namespace calyra
