/*
 * Fills one ThemeTextStyle per entry of textStyles(), at the slot of its role. The size is rounded
 * to whole pixels for the font, while the exact size, weight and spacing are kept alongside.
 */
#include "app/theme_text_styles.h"

namespace calyra {

ThemeTextStyles ThemeTextStyles::on(const QColor &base)
{
    ThemeTextStyles styles;
    for (const TextStyle &style : textStyles()) {
        ThemeTextStyle &drawn = styles.m_styles[size_t(style.role)];
        drawn.font.setPixelSize(qRound(style.size));
        drawn.font.setWeight(QFont::Weight(style.weight));
        drawn.font.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing);
        drawn.color = style.colorOn(base);
        drawn.size = style.size;
        drawn.weight = style.weight;
        drawn.letterSpacing = style.letterSpacing;
    }
    return styles;
}

} // namespace calyra
