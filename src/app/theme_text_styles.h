/*
 * Gives QML a typed, read-only view of a theme's text roles. ThemeTextStyle is a value gadget
 * holding a font, a colour and the raw metrics. ThemeTextStyles holds one per TextRole in an array
 * indexed by the role's number, with one constant property per role. ThemeTextStyles::on builds
 * the whole set from a base colour, and screens then read properties such as bodyMedium.font. Both
 * types are anonymous to QML, so they appear only as property values.
 */
#pragma once

#include "core/theme/text_styles.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <array>

namespace calyra {

// One text role as the screens draw it.
struct ThemeTextStyle
{
    // A gadget rather than a QObject keeps this a copyable value. CONSTANT properties mean
    // bindings never wait for a change signal.
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QFont font MEMBER font CONSTANT)
    /// The theme's text colour at the role's opacity.
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
    /// In logical pixels.
    Q_PROPERTY(qreal size MEMBER size CONSTANT)
    /// On the 100–900 scale.
    Q_PROPERTY(int weight MEMBER weight CONSTANT)
    Q_PROPERTY(qreal letterSpacing MEMBER letterSpacing CONSTANT)

public:
    // Holds the rounded pixel size, the weight and the letter spacing; the separate fields below
    // keep the values as given, before rounding.
    QFont font;
    QColor color;
    qreal size = 0;
    // Copied as given; on() casts it straight to QFont::Weight, which uses the same 100–900
    // numbers.
    int weight = 0;
    qreal letterSpacing = 0;
};

// Every text role of one theme, under the names the screens use. Typed rather than a map, so
// that QML tooling knows each role and what it holds.
class ThemeTextStyles
{
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(calyra::ThemeTextStyle displayLarge READ displayLarge CONSTANT)
    Q_PROPERTY(calyra::ThemeTextStyle displayMedium READ displayMedium CONSTANT)
    Q_PROPERTY(calyra::ThemeTextStyle displaySmall READ displaySmall CONSTANT)
    Q_PROPERTY(calyra::ThemeTextStyle headlineLarge READ headlineLarge CONSTANT)
    Q_PROPERTY(calyra::ThemeTextStyle headlineMedium READ headlineMedium CONSTANT)
    Q_PROPERTY(calyra::ThemeTextStyle headlineSmall READ headlineSmall CONSTANT)
    Q_PROPERTY(calyra::ThemeTextStyle titleLarge READ titleLarge CONSTANT)
    Q_PROPERTY(calyra::ThemeTextStyle titleMedium READ titleMedium CONSTANT)
    Q_PROPERTY(calyra::ThemeTextStyle titleSmall READ titleSmall CONSTANT)
    Q_PROPERTY(calyra::ThemeTextStyle bodyLarge READ bodyLarge CONSTANT)
    Q_PROPERTY(calyra::ThemeTextStyle bodyMedium READ bodyMedium CONSTANT)
    Q_PROPERTY(calyra::ThemeTextStyle bodySmall READ bodySmall CONSTANT)
    Q_PROPERTY(calyra::ThemeTextStyle labelLarge READ labelLarge CONSTANT)
    Q_PROPERTY(calyra::ThemeTextStyle labelMedium READ labelMedium CONSTANT)
    Q_PROPERTY(calyra::ThemeTextStyle labelSmall READ labelSmall CONSTANT)

public:
    // Each role drawn in `base`, at the role's own opacity.
    [[nodiscard]] static ThemeTextStyles on(const QColor &base);

    // Indexes by the role's underlying value, so every TextRole must be below textRoleCount.
    // Returns a reference into the array.
    [[nodiscard]] const ThemeTextStyle &style(TextRole role) const { return m_styles[size_t(role)]; }

    // Each getter returns a copy, which is what a gadget property READ function hands to QML.
    [[nodiscard]] ThemeTextStyle displayLarge() const { return style(TextRole::DisplayLarge); }
    [[nodiscard]] ThemeTextStyle displayMedium() const { return style(TextRole::DisplayMedium); }
    [[nodiscard]] ThemeTextStyle displaySmall() const { return style(TextRole::DisplaySmall); }
    [[nodiscard]] ThemeTextStyle headlineLarge() const { return style(TextRole::HeadlineLarge); }
    [[nodiscard]] ThemeTextStyle headlineMedium() const { return style(TextRole::HeadlineMedium); }
    [[nodiscard]] ThemeTextStyle headlineSmall() const { return style(TextRole::HeadlineSmall); }
    [[nodiscard]] ThemeTextStyle titleLarge() const { return style(TextRole::TitleLarge); }
    [[nodiscard]] ThemeTextStyle titleMedium() const { return style(TextRole::TitleMedium); }
    [[nodiscard]] ThemeTextStyle titleSmall() const { return style(TextRole::TitleSmall); }
    [[nodiscard]] ThemeTextStyle bodyLarge() const { return style(TextRole::BodyLarge); }
    [[nodiscard]] ThemeTextStyle bodyMedium() const { return style(TextRole::BodyMedium); }
    [[nodiscard]] ThemeTextStyle bodySmall() const { return style(TextRole::BodySmall); }
    [[nodiscard]] ThemeTextStyle labelLarge() const { return style(TextRole::LabelLarge); }
    [[nodiscard]] ThemeTextStyle labelMedium() const { return style(TextRole::LabelMedium); }
    [[nodiscard]] ThemeTextStyle labelSmall() const { return style(TextRole::LabelSmall); }

private:
    // Any role that textStyles() does not list keeps a default entry, with zero size and weight.
    std::array<ThemeTextStyle, textRoleCount> m_styles;
};

} // namespace calyra
