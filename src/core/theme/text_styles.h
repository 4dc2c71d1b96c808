#pragma once

#include <QColor>

#include <array>

namespace calyra {

// The type scale of both themes. Sizes and letter spacing are in logical pixels, weights on the
// 100–900 scale; each role is drawn in the theme's text colour at `opacity`.
enum class TextRole {
    DisplayLarge,
    DisplayMedium,
    DisplaySmall,
    HeadlineLarge,
    HeadlineMedium,
    HeadlineSmall,
    TitleLarge,
    TitleMedium,
    TitleSmall,
    BodyLarge,
    BodyMedium,
    BodySmall,
    LabelLarge,
    LabelMedium,
    LabelSmall,
};

inline constexpr int textRoleCount = int(TextRole::LabelSmall) + 1;

struct TextStyle
{
    TextRole role;
    const char *name; // as the QML theme names the role: "displaySmall", "bodyMedium", ...
    double size;
    int weight;
    double letterSpacing;
    double opacity;

    // The text colour `base` with this role's opacity in place of its own alpha.
    [[nodiscard]] QColor colorOn(const QColor &base) const;
};

// Every role, in TextRole order. The roles our themes set are display small through body small
// (weights 800 to normal, body text dimmed); the others keep the Material 3 defaults.
[[nodiscard]] const std::array<TextStyle, textRoleCount> &textStyles();
[[nodiscard]] const TextStyle &textStyle(TextRole role);

// The base text colour of the light theme: black at 87 %.
inline constexpr QRgb lightThemeTextColor = 0xDD000000;

} // namespace calyra
