/*
 * Reads a colour palette from a server JSON document, accepting several key spellings and colour
 * notations, and writes it back in one fixed shape. Colours arrive as integers or hex strings;
 * each field takes the first key whose value parses, else the default. The amoled variant swaps
 * the three dark backgrounds for fixed near-black colours. toJson and toJsonBytes write the same
 * keys, one as a QJsonObject and one as bytes.
 */
#include "core/theme/theme_palette.h"

#include "core/models/json_object_writer.h"

#include <initializer_list>
#include <string_view>

namespace calyra {

namespace {

std::optional<quint32> parseHex(QStringView digits)
{
    // More than 16 digits cannot be a 64-bit number; what fits is cut to its low 32 bits.
    if (digits.isEmpty() || digits.size() > 16)
        return std::nullopt;
    // Sixteen digits at most, so shifting never loses bits before the final cut. "0123456789"
    // gives 0x0123456789, cut to 0x23456789.
    quint64 value = 0;
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        int digit = -1;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        // Any character that is not a hex digit rejects the whole string.
        if (digit < 0)
            return std::nullopt;
        value = (value << 4) | quint64(digit);
    }
    return quint32(value & 0xFFFFFFFFu);
}

QColor firstUsable(const JsonValue &source, std::initializer_list<std::string_view> keys, const QColor &fallback)
{
    // Unlike the catalogue readers, an unusable value does not end the search.
    for (const auto key : keys) {
        if (auto color = paletteColorFromJson(source[key]))
            return *color;
    }
    return fallback;
}

} // namespace

std::optional<QColor> paletteColorFromJson(const JsonValue &value)
{
    // An integer is taken as ARGB as it stands: -1 gives opaque white, while 0x112233 has alpha 0.
    if (value.isInt())
        return QColor::fromRgba(quint32(quint64(value.toInt()) & 0xFFFFFFFFu));
    if (!value.isString())
        return std::nullopt;
    const QString trimmed = value.toString().trimmed();
    QStringView rest(trimmed);
    if (rest.startsWith(u'#'))
        rest = rest.mid(1);
    // A lone "#" or a blank string gives none.
    if (rest.isEmpty())
        return std::nullopt;
    QString digits;
    // Six digits are RGB and made opaque: "#112233" becomes FF112233. Other lengths are read as
    // they stand, so "#abc" gives 0x00000ABC.
    if (rest.size() == 6)
        digits = QStringLiteral("FF");
    digits.append(rest);
    if (auto argb = parseHex(digits))
        return QColor::fromRgba(*argb);
    return std::nullopt;
}

QString paletteColorText(const QColor &color)
{
    // Always "#" plus eight uppercase ARGB digits, for example "#FFFF0000" for opaque red.
    return QStringLiteral("#%1").arg(color.rgba(), 8, 16, QLatin1Char('0')).toUpper();
}

ThemePalette ThemePalette::fromJson(const JsonValue &document)
{
    // A "theme_colors" object is searched when present, else the document itself; nested is held
    // by value so source stays valid.
    const JsonValue nested = document["theme_colors"];
    const JsonValue &source = nested.isObject() ? nested : document;
    const Fields defaults;
    ThemePalette palette(Fields{
        .accent = firstUsable(source, {"gold", "accent", "primary"}, defaults.accent),
        .secondary = firstUsable(source, {"secondary"}, defaults.secondary),
        .text = firstUsable(source, {"text", "onSurface"}, defaults.text),
        .darkBackground = firstUsable(source, {"bg_dark", "darkBackground", "background"}, defaults.darkBackground),
        .darkSurface = firstUsable(source, {"bg_surface", "darkSurface", "surface"}, defaults.darkSurface),
        .darkCard = firstUsable(source, {"bg_card", "darkCard", "card"}, defaults.darkCard),
        .isAmoled = false,
    });
    // The flag sits beside "theme_colors", never inside it; only a JSON true counts.
    const auto isTrue = [](const JsonValue &v) { return v.isBool() && v.toBool(); };
    // Either spelling of the flag, at the top level, turns on the amoled variant.
    if (isTrue(document["isAmoled"]) || isTrue(document["amoled"]))
        return palette.withAmoled();
    return palette;
}

ThemePalette ThemePalette::withAmoled() const
{
    // Accent, secondary and text are kept; only the three backgrounds and the flag change.
    Fields fields = m_fields;
    fields.darkBackground = QColor::fromRgba(0xFF000000);
    fields.darkSurface = QColor::fromRgba(0xFF0A0A0A);
    fields.darkCard = QColor::fromRgba(0xFF111111);
    fields.isAmoled = true;
    return ThemePalette(fields);
}

QJsonObject ThemePalette::toJson() const
{
    return QJsonObject{
        {QStringLiteral("accent"), paletteColorText(accent())},
        {QStringLiteral("secondary"), paletteColorText(secondary())},
        {QStringLiteral("text"), paletteColorText(text())},
        {QStringLiteral("darkBackground"), paletteColorText(darkBackground())},
        {QStringLiteral("darkSurface"), paletteColorText(darkSurface())},
        {QStringLiteral("darkCard"), paletteColorText(darkCard())},
        {QStringLiteral("isAmoled"), isAmoled()},
    };
}

QByteArray ThemePalette::toJsonBytes() const
{
    return JsonObjectWriter()
        .text("accent", paletteColorText(accent()))
        .text("secondary", paletteColorText(secondary()))
        .text("text", paletteColorText(text()))
        .text("darkBackground", paletteColorText(darkBackground()))
        .text("darkSurface", paletteColorText(darkSurface()))
        .text("darkCard", paletteColorText(darkCard()))
        .boolean("isAmoled", isAmoled())
        .finish();
}

} // namespace calyra
