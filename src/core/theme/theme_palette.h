#pragma once

#include "core/json/json_value.h"

#include <QByteArray>
#include <QColor>
#include <QJsonObject>
#include <QMetaType>

#include <optional>

namespace calyra {

// The colours of the dark theme, as the server brands them. Immutable; the one owner of the
// palette document, read from the server's answer and from the local cache alike.
class ThemePalette
{
    Q_GADGET
    /// Primary colour: selection, sliders, focused borders.
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    /// Secondary colour.
    Q_PROPERTY(QColor secondary READ secondary CONSTANT)
    /// Text and icons.
    Q_PROPERTY(QColor text READ text CONSTANT)
    /// Page background.
    Q_PROPERTY(QColor darkBackground READ darkBackground CONSTANT)
    /// Bars, cards, menus.
    Q_PROPERTY(QColor darkSurface READ darkSurface CONSTANT)
    /// Raised containers and input fields.
    Q_PROPERTY(QColor darkCard READ darkCard CONSTANT)
    /// Whether the black variant is in force.
    Q_PROPERTY(bool isAmoled READ isAmoled CONSTANT)

public:
    struct Fields
    {
        QColor accent = QColor::fromRgba(0xFFA78BFA);
        QColor secondary = QColor::fromRgba(0xFF67D7F0);
        QColor text = QColor::fromRgba(0xFFF4F2FF);
        QColor darkBackground = QColor::fromRgba(0xFF07101E);
        QColor darkSurface = QColor::fromRgba(0xFF0D1727);
        QColor darkCard = QColor::fromRgba(0xFF152033);
        bool isAmoled = false;

        friend bool operator==(const Fields &, const Fields &) = default;
    };

    // The default palette.
    ThemePalette() = default;
    explicit ThemePalette(Fields fields)
        : m_fields(fields)
    {
    }

    // Never fails: each colour takes the first of its keys holding a usable colour, else its
    // default. Anything but an object gives the default palette.
    [[nodiscard]] static ThemePalette fromJson(const JsonValue &document);

    [[nodiscard]] QColor accent() const { return m_fields.accent; }
    [[nodiscard]] QColor secondary() const { return m_fields.secondary; }
    [[nodiscard]] QColor text() const { return m_fields.text; }
    [[nodiscard]] QColor darkBackground() const { return m_fields.darkBackground; }
    [[nodiscard]] QColor darkSurface() const { return m_fields.darkSurface; }
    [[nodiscard]] QColor darkCard() const { return m_fields.darkCard; }
    [[nodiscard]] bool isAmoled() const { return m_fields.isAmoled; }
    [[nodiscard]] const Fields &fields() const { return m_fields; }

    // The black variant: the same accents over black backgrounds.
    [[nodiscard]] ThemePalette withAmoled() const;

    [[nodiscard]] QJsonObject toJson() const;
    // The same document with its keys in their written order; this is what the cache holds.
    [[nodiscard]] QByteArray toJsonBytes() const;

    friend bool operator==(const ThemePalette &, const ThemePalette &) = default;

private:
    Fields m_fields;
};

// A palette document's colour value: an integer taken as 32-bit ARGB, or a hexadecimal text
// ("#RRGGBB" made opaque, otherwise ARGB as written); none for anything else.
[[nodiscard]] std::optional<QColor> paletteColorFromJson(const JsonValue &value);

// "#AARRGGBB", upper case.
[[nodiscard]] QString paletteColorText(const QColor &color);

} // namespace calyra

Q_DECLARE_METATYPE(calyra::ThemePalette)
