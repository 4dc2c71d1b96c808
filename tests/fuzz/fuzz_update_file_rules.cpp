// The two rules that stand between the store's texts and the file system: the file name the
// download is written under, and the announced digest the written file is compared with.
#include "core/update/update_file_rules.h"

#include "fuzz_require.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <cstdint>
#include <cstdlib>

using namespace calyra;

namespace {

bool isSafeCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' || u == u'.'
        || u == u'-';
}

// Windows opens the device for these names whatever extension follows.
bool isDeviceName(const QString &name)
{
    const QString stem = name.section(u'.', 0, 0).toUpper();
    static const QStringList devices{QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                     QStringLiteral("NUL")};
    if (devices.contains(stem))
        return true;
    return stem.size() == 4 && (stem.startsWith(u"COM") || stem.startsWith(u"LPT")) && stem.at(3).isDigit()
        && stem.at(3).unicode() < 128;
}

void checkFileName(const QString &suggested)
{
    const QString name = updateFileName(suggested);
    REQUIRE(!name.isEmpty() && name.size() <= 200);
    for (const QChar c : name)
        REQUIRE(isSafeCharacter(c));
    REQUIRE(!name.contains(QLatin1String("..")) && name != QLatin1String("."));
    REQUIRE(!isDeviceName(name));
    // A safe name stays as it is.
    REQUIRE(updateFileName(name) == name);
}

void checkDigest(const QString &announced)
{
    static const QRegularExpression hexDigest(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-fA-F]{64}")));
    const std::optional<QString> digest = normalizedSha256(announced);
    REQUIRE(digest.has_value() == hexDigest.match(announced.trimmed()).hasMatch());
    if (!digest)
        return;
    REQUIRE(*digest == announced.trimmed().toLower());
    REQUIRE(normalizedSha256(digest->toUpper()) == digest);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    checkFileName(text);
    checkDigest(text);
    REQUIRE(updateFileName(std::nullopt) == QLatin1String(updateFallbackFileName));
    REQUIRE(!normalizedSha256(std::nullopt));

    // The digest of whatever was downloaded, in either case, matches its own announcement.
    const QString computed = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    REQUIRE(normalizedSha256(QLatin1Char(' ') + computed.toUpper() + QLatin1Char('\n')) == computed);
    return 0;
}
