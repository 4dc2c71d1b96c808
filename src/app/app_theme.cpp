/*
 * Turns the palette and the theme mode into the concrete colours, radii and text styles QML reads.
 * lightTheme uses fixed values and ignores the palette; darkTheme takes the colour scheme,
 * surfaces, text and accent from the palette and builds overlays from white at fixed opacities.
 * AppTheme keeps one ThemeValues and rebuilds it whenever the palette, the mode or the dark flag
 * changes, then emits changed(). Separately it tracks a text scale from the application font and
 * follows font changes.
 */
#include "app/app_theme.h"

#include "core/theme/calyra_colors.h"
#include "core/theme/theme_controller.h"
#include "core/theme/theme_mode_controller.h"

#include <QFont>
#include <QGuiApplication>

namespace calyra {

namespace {

// fromRgba reads the alpha from the top byte, so 0x1F000000 is black at 31/255, about 12 %
// opacity.
QColor rgba(QRgb value)
{
    return QColor::fromRgba(value);
}

QColor withOpacity(QColor color, double opacity)
{
    // Replaces the alpha rather than multiplying it: withOpacity(primary, 0.18) is primary at 18 %
    // whatever its own alpha was.
    color.setAlphaF(float(opacity));
    return color;
}

// The desktop's text size setting reaches us only as the application font's size. 9 pt is the
// normal size of Windows' interface font and of Qt's own default elsewhere, so a larger
// application font means the listener asked for larger text.
qreal textScaleOf(const QFont &font)
{
    constexpr qreal normalPointSize = 9;
    // A font set in pixels reports no point size, so pixels are converted at 96 dpi: 16 px gives
    // 12 pt.
    const qreal points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / 96.0;
    // For example, 12 pt gives 12 / 9 ≈ 1.33; when neither size is known the scale stays 1.
    return points > 0 ? points / normalPointSize : 1;
}

} // namespace

ThemeValues ThemeValues::lightTheme()
{
    const QColor primary = rgba(0xFFA78BFA);
    const QColor black = rgba(0xFF000000);
    const QColor white = rgba(0xFFFFFFFF);
    const QColor text = rgba(lightThemeTextColor);
    // The scheme's colours are spelled out here; only the text colour comes from outside, through
    // lightThemeTextColor.
    ThemeValues v;
    v.scheme = ColorScheme{
        .dark = false,
        .primary = primary,
        .onPrimary = black,
        .secondary = rgba(0xFF00BCD4),
        .onSecondary = black,
        .error = rgba(0xFFB00020),
        .onError = white,
        .surface = rgba(0xFFFAFAFC),
        .onSurface = black,
        .background = white,
        .onBackground = black,
        .surfaceContainer = rgba(0xFFF4F4F8),
        .surfaceContainerHigh = rgba(0xFFF2F2F6),
        .surfaceContainerHighest = rgba(0xFFF0F0F4),
    };
    v.scaffoldBackground = rgba(0xFFFAFAFC);
    v.textColor = text;
    v.iconColor = text;
    v.accent = primary;
    v.divider = rgba(0x1F000000);
    v.listTileIcon = rgba(0x8A000000);
    v.cardColor = white;
    v.inputFill = rgba(0xFFF0F0F4);
    v.inputHint = withOpacity(black, 0.45);
    v.inputFocusedBorder = primary;
    v.outlinedButtonBorder = rgba(0x33000000);
    v.popupColor = white;
    v.popupBorder = rgba(0x14000000);
    v.navigationBarBackground = white;
    v.navigationIndicator = withOpacity(primary, 0.18);
    v.navigationSelected = primary;
    v.navigationUnselectedIcon = rgba(0x61000000);
    v.navigationUnselectedLabel = rgba(0x8A000000);
    v.railBackground = white;
    v.railSelected = primary;
    v.railUnselected = rgba(0x8A000000);
    v.sliderActive = primary;
    v.sliderInactive = rgba(0x3D000000);
    v.sliderOverlay = withOpacity(primary, 0.20);
    v.appBarForeground = text;
    v.buttonRadius = 10;
    v.cardRadius = 12;
    v.popupRadius = 12;
    v.inputRadius = 10;
    v.listTileRadius = 10;
    v.navigationBarHeight = 72;
    // Every text style is built on the theme's text colour.
    v.styles = ThemeTextStyles::on(text);
    return v;
}

ThemeValues ThemeValues::darkTheme(const ThemePalette &palette)
{
    const QColor white = rgba(0xFFFFFFFF);
    ThemeValues v;
    v.scheme = CalyraColors::darkFromPalette(palette);
    // The dark scheme comes from darkFromPalette, while the scaffold, cards and popups take the
    // palette's own dark colours.
    v.scaffoldBackground = palette.darkBackground();
    v.textColor = palette.text();
    v.iconColor = palette.text();
    v.accent = palette.accent();
    v.divider = withOpacity(white, 0.08);
    v.listTileIcon = rgba(0xB3FFFFFF);
    v.cardColor = palette.darkSurface();
    v.inputFill = palette.darkCard();
    v.inputHint = withOpacity(palette.text(), 0.45);
    v.inputFocusedBorder = palette.accent();
    v.outlinedButtonBorder = withOpacity(white, 0.20);
    v.popupColor = palette.darkSurface();
    v.popupBorder = withOpacity(white, 0.08);
    v.navigationBarBackground = palette.darkSurface();
    v.navigationIndicator = withOpacity(palette.accent(), 0.18);
    v.navigationSelected = palette.accent();
    v.navigationUnselectedIcon = withOpacity(palette.text(), 0.58);
    v.navigationUnselectedLabel = withOpacity(palette.text(), 0.58);
    v.railBackground = palette.darkSurface();
    v.railSelected = palette.accent();
    v.railUnselected = rgba(0x8AFFFFFF);
    v.sliderActive = palette.accent();
    v.sliderInactive = rgba(0x3DFFFFFF);
    v.sliderOverlay = withOpacity(palette.accent(), 0.20);
    v.appBarForeground = palette.text();
    // The dark theme rounds buttons, inputs and cards more than the light one: 14 and 16 against
    // 10 and 12.
    v.buttonRadius = 14;
    v.cardRadius = 16;
    v.popupRadius = 12;
    v.inputRadius = 14;
    v.listTileRadius = 10;
    v.navigationBarHeight = 72;
    v.styles = ThemeTextStyles::on(palette.text());
    return v;
}

AppTheme::AppTheme(ThemeController &palette, ThemeModeController &mode, QObject *parent)
    : QObject(parent)
    , m_palette(palette)
    , m_mode(mode)
{
    // Any of the three signals triggers a full rebuild; the direct call below fills m_values
    // before QML first reads it.
    connect(&m_palette, &ThemeController::paletteChanged, this, &AppTheme::rebuild);
    connect(&m_mode, &ThemeModeController::modeChanged, this, &AppTheme::rebuild);
    connect(&m_mode, &ThemeModeController::darkChanged, this, &AppTheme::rebuild);
    rebuild();
    // The cast fails under a plain QCoreApplication; there is then no font to follow and
    // m_textScale keeps its initial value.
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        m_textScale = textScaleOf(QGuiApplication::font());
        // Lets a change of the desktop's text size take effect while the app runs.
        connect(application, &QGuiApplication::fontChanged, this,
                [this](const QFont &font) { setTextScale(textScaleOf(font)); });
    }
}

void AppTheme::setTextScale(qreal scale)
{
    // Scales that qFuzzyCompare calls equal are dropped, so a font change that leaves the size
    // unchanged emits nothing.
    if (qFuzzyCompare(m_textScale, scale))
        return;
    m_textScale = scale;
    Q_EMIT textScaleChanged();
}

AppTheme::~AppTheme() = default;

QString AppTheme::mode() const
{
    return m_mode.modeName();
}

void AppTheme::rebuild()
{
    // The choice follows m_mode.dark() rather than the mode name, so how "system" resolves is left
    // to the mode controller.
    m_values = m_mode.dark() ? ThemeValues::darkTheme(m_palette.palette()) : ThemeValues::lightTheme();
    // The DEV banner takes the palette's accent in either theme.
    m_values.accent = m_palette.palette().accent();
    Q_EMIT changed();
}

} // namespace calyra
