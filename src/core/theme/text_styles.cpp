/*
 * Holds one constant table of the type scale indexed by TextRole. A compile-time check keeps each
 * row at its role's index, so textStyle indexes directly without searching. colorOn applies a
 * role's opacity to a text colour.
 */
#include "core/theme/text_styles.h"

namespace calyra {

namespace {

constexpr int normal = 400;

// Each row holds role, QML name, size, weight, letter spacing and opacity.
constexpr std::array<TextStyle, textRoleCount> kStyles{{
    {TextRole::DisplayLarge, "displayLarge", 57, normal, -0.25, 1.0},
    {TextRole::DisplayMedium, "displayMedium", 45, normal, 0, 1.0},
    {TextRole::DisplaySmall, "displaySmall", 36, 800, 0, 1.0},
    {TextRole::HeadlineLarge, "headlineLarge", 32, normal, 0, 1.0},
    {TextRole::HeadlineMedium, "headlineMedium", 28, 800, 0, 1.0},
    {TextRole::HeadlineSmall, "headlineSmall", 20, 700, 0, 1.0},
    {TextRole::TitleLarge, "titleLarge", 18, 600, 0, 1.0},
    {TextRole::TitleMedium, "titleMedium", 16, 500, 0.15, 1.0},
    {TextRole::TitleSmall, "titleSmall", 14, 500, 0.1, 1.0},
    {TextRole::BodyLarge, "bodyLarge", 16, normal, 0.5, 1.0},
    {TextRole::BodyMedium, "bodyMedium", 14, normal, 0.25, 0.85},
    {TextRole::BodySmall, "bodySmall", 12, normal, 0.4, 0.60},
    {TextRole::LabelLarge, "labelLarge", 14, 500, 0.1, 1.0},
    {TextRole::LabelMedium, "labelMedium", 12, 500, 0.5, 1.0},
    {TextRole::LabelSmall, "labelSmall", 11, 500, 0.5, 1.0},
}};

// The build fails if rows are reordered, or a role is added without its row, since the missing
// rows take role 0.
constexpr bool inRoleOrder()
{
    for (int i = 0; i < textRoleCount; ++i) {
        if (int(kStyles[i].role) != i)
            return false;
    }
    return true;
}
static_assert(inRoleOrder(), "text styles are looked up by role");

} // namespace

QColor TextStyle::colorOn(const QColor &base) const
{
    // At full opacity the base colour is returned with its own alpha, for example the light
    // theme's 0xDD.
    if (opacity >= 1.0)
        return base;
    QColor color = base;
    // Below 1, the base alpha is replaced: 0.85 gives qRound(216.75) = 217, and 0.60 gives 153.
    color.setAlpha(qRound(255 * opacity));
    return color;
}

const std::array<TextStyle, textRoleCount> &textStyles()
{
    return kStyles;
}

const TextStyle &textStyle(TextRole role)
{
    return kStyles[size_t(role)];
}

} // namespace calyra
