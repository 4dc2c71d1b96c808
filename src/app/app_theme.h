/*
 * Holds the theme that QML reads. ThemeValues gathers every colour, radius and text style of one
 * theme; lightTheme and darkTheme build such a set. AppTheme keeps one set in m_values and exposes
 * each entry as a read-only property whose getter reads that set. Every property except textScale
 * announces itself through the single changed signal, so one emission refreshes every binding on
 * the theme together. The text scale is stored apart in m_textScale with its own signal. AppTheme
 * keeps references to a ThemeController and a ThemeModeController and does not own them.
 */
#pragma once

#include "app/theme_text_styles.h"
#include "core/theme/color_scheme.h"
#include "core/theme/theme_palette.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace calyra {

// Only declared, because AppTheme holds these by reference and this header never needs their full
// types.
class ThemeController;
class ThemeModeController;

// Every colour role, radius and text style of one theme.
struct ThemeValues
{
    // The roles a colour scheme defines; the dark theme takes the palette's as they are.
    ColorScheme scheme;
    // These roles lie beyond the colour scheme: page, text and icon colours, then input, popup,
    // navigation bar, rail, slider and app bar colours. A default-constructed ThemeValues leaves
    // each of these QColor members invalid.
    QColor scaffoldBackground;
    QColor textColor;
    QColor iconColor;
    QColor accent;
    QColor divider;
    QColor listTileIcon;
    QColor cardColor;
    QColor inputFill;
    QColor inputHint;
    QColor inputFocusedBorder;
    QColor outlinedButtonBorder;
    QColor popupColor;
    QColor popupBorder;
    QColor navigationBarBackground;
    QColor navigationIndicator;
    QColor navigationSelected;
    QColor navigationUnselectedIcon;
    QColor navigationUnselectedLabel;
    QColor railBackground;
    QColor railSelected;
    QColor railUnselected;
    QColor sliderActive;
    QColor sliderInactive;
    QColor sliderOverlay;
    QColor appBarForeground;
    // The radii and the navigation bar height start at zero, so a ThemeValues filled in field by
    // field keeps zero for any of them it skips.
    qreal buttonRadius = 0;
    qreal cardRadius = 0;
    qreal popupRadius = 0;
    qreal inputRadius = 0;
    qreal listTileRadius = 0;
    qreal navigationBarHeight = 0;
    // Text styles per role, which AppTheme hands to QML by value through styles().
    ThemeTextStyles styles;

    // Fixed; ignores the palette.
    [[nodiscard]] static ThemeValues lightTheme();
    [[nodiscard]] static ThemeValues darkTheme(const ThemePalette &palette);
};

// The theme in force for QML: the light theme, or the dark theme built from the palette in
// force, chosen by the theme mode. In system mode the desktop's colour scheme decides.
class AppTheme : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_UNCREATABLE("The theme belongs to the application: App.theme")
    /// True when the dark theme is in force.
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    /// The chosen mode: "light", "dark" or "system".
    Q_PROPERTY(QString mode READ mode NOTIFY changed)
    /// Primary colour: selection, sliders, focused borders, the selected destination.
    Q_PROPERTY(QColor primary READ primary NOTIFY changed)
    /// Text and icons on the primary colour.
    Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY changed)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY changed)
    Q_PROPERTY(QColor onSecondary READ onSecondary NOTIFY changed)
    Q_PROPERTY(QColor error READ error NOTIFY changed)
    Q_PROPERTY(QColor onError READ onError NOTIFY changed)
    /// Bars, cards and menus.
    Q_PROPERTY(QColor surface READ surface NOTIFY changed)
    /// Text and icons on surfaces.
    Q_PROPERTY(QColor onSurface READ onSurface NOTIFY changed)
    /// Legacy role, still read by a few components.
    Q_PROPERTY(QColor background READ background NOTIFY changed)
    /// Legacy role.
    Q_PROPERTY(QColor onBackground READ onBackground NOTIFY changed)
    Q_PROPERTY(QColor surfaceContainer READ surfaceContainer NOTIFY changed)
    /// Raised containers.
    Q_PROPERTY(QColor surfaceContainerHigh READ surfaceContainerHigh NOTIFY changed)
    /// Input fields and placeholders.
    Q_PROPERTY(QColor surfaceContainerHighest READ surfaceContainerHighest NOTIFY changed)
    /// Page background.
    Q_PROPERTY(QColor scaffoldBackground READ scaffoldBackground NOTIFY changed)
    /// The base colour of every text style.
    Q_PROPERTY(QColor textColor READ textColor NOTIFY changed)
    Q_PROPERTY(QColor iconColor READ iconColor NOTIFY changed)
    /// The palette's accent, whatever the mode (the DEV banner).
    Q_PROPERTY(QColor accent READ accent NOTIFY changed)
    Q_PROPERTY(QColor divider READ divider NOTIFY changed)
    Q_PROPERTY(QColor listTileIcon READ listTileIcon NOTIFY changed)
    Q_PROPERTY(QColor cardColor READ cardColor NOTIFY changed)
    Q_PROPERTY(QColor inputFill READ inputFill NOTIFY changed)
    Q_PROPERTY(QColor inputHint READ inputHint NOTIFY changed)
    Q_PROPERTY(QColor inputFocusedBorder READ inputFocusedBorder NOTIFY changed)
    Q_PROPERTY(QColor outlinedButtonBorder READ outlinedButtonBorder NOTIFY changed)
    Q_PROPERTY(QColor popupColor READ popupColor NOTIFY changed)
    Q_PROPERTY(QColor popupBorder READ popupBorder NOTIFY changed)
    /// Bottom navigation bar.
    Q_PROPERTY(QColor navigationBarBackground READ navigationBarBackground NOTIFY changed)
    Q_PROPERTY(QColor navigationIndicator READ navigationIndicator NOTIFY changed)
    Q_PROPERTY(QColor navigationSelected READ navigationSelected NOTIFY changed)
    Q_PROPERTY(QColor navigationUnselectedIcon READ navigationUnselectedIcon NOTIFY changed)
    Q_PROPERTY(QColor navigationUnselectedLabel READ navigationUnselectedLabel NOTIFY changed)
    /// Navigation rail.
    Q_PROPERTY(QColor railBackground READ railBackground NOTIFY changed)
    Q_PROPERTY(QColor railSelected READ railSelected NOTIFY changed)
    Q_PROPERTY(QColor railUnselected READ railUnselected NOTIFY changed)
    Q_PROPERTY(QColor sliderActive READ sliderActive NOTIFY changed)
    Q_PROPERTY(QColor sliderInactive READ sliderInactive NOTIFY changed)
    Q_PROPERTY(QColor sliderOverlay READ sliderOverlay NOTIFY changed)
    Q_PROPERTY(QColor appBarForeground READ appBarForeground NOTIFY changed)
    /// Corner radius of filled and outlined buttons.
    Q_PROPERTY(qreal buttonRadius READ buttonRadius NOTIFY changed)
    Q_PROPERTY(qreal cardRadius READ cardRadius NOTIFY changed)
    Q_PROPERTY(qreal popupRadius READ popupRadius NOTIFY changed)
    Q_PROPERTY(qreal inputRadius READ inputRadius NOTIFY changed)
    Q_PROPERTY(qreal listTileRadius READ listTileRadius NOTIFY changed)
    Q_PROPERTY(qreal navigationBarHeight READ navigationBarHeight NOTIFY changed)
    /// Text styles by role name ("bodyMedium", ...): font, color, size, weight and letterSpacing.
    Q_PROPERTY(calyra::ThemeTextStyles styles READ styles NOTIFY changed)
    /// The listener's text size relative to the normal size (1); writable so tests can set it.
    Q_PROPERTY(qreal textScale READ textScale WRITE setTextScale NOTIFY textScaleChanged)

public:
    // Both controllers are held by reference without taking ownership, so each must outlive this
    // object.
    AppTheme(ThemeController &palette, ThemeModeController &mode, QObject *parent = nullptr);
    ~AppTheme() override;

    // Read from the scheme held in m_values, not from the mode. In system mode, mode() stays
    // "system" while dark() tells which theme the desktop's choice produced.
    [[nodiscard]] bool dark() const { return m_values.scheme.dark; }
    // ThemeValues has no mode field, so among the theme's getters this is the one that does not
    // read m_values.
    [[nodiscard]] QString mode() const;
    // The scheme roles are forwarded straight from m_values.scheme. The getters from
    // scaffoldBackground onward read ThemeValues' own fields instead.
    [[nodiscard]] QColor primary() const { return m_values.scheme.primary; }
    [[nodiscard]] QColor onPrimary() const { return m_values.scheme.onPrimary; }
    [[nodiscard]] QColor secondary() const { return m_values.scheme.secondary; }
    [[nodiscard]] QColor onSecondary() const { return m_values.scheme.onSecondary; }
    [[nodiscard]] QColor error() const { return m_values.scheme.error; }
    [[nodiscard]] QColor onError() const { return m_values.scheme.onError; }
    [[nodiscard]] QColor surface() const { return m_values.scheme.surface; }
    [[nodiscard]] QColor onSurface() const { return m_values.scheme.onSurface; }
    [[nodiscard]] QColor background() const { return m_values.scheme.background; }
    [[nodiscard]] QColor onBackground() const { return m_values.scheme.onBackground; }
    [[nodiscard]] QColor surfaceContainer() const { return m_values.scheme.surfaceContainer; }
    [[nodiscard]] QColor surfaceContainerHigh() const { return m_values.scheme.surfaceContainerHigh; }
    [[nodiscard]] QColor surfaceContainerHighest() const { return m_values.scheme.surfaceContainerHighest; }
    [[nodiscard]] QColor scaffoldBackground() const { return m_values.scaffoldBackground; }
    [[nodiscard]] QColor textColor() const { return m_values.textColor; }
    [[nodiscard]] QColor iconColor() const { return m_values.iconColor; }
    [[nodiscard]] QColor accent() const { return m_values.accent; }
    [[nodiscard]] QColor divider() const { return m_values.divider; }
    [[nodiscard]] QColor listTileIcon() const { return m_values.listTileIcon; }
    [[nodiscard]] QColor cardColor() const { return m_values.cardColor; }
    [[nodiscard]] QColor inputFill() const { return m_values.inputFill; }
    [[nodiscard]] QColor inputHint() const { return m_values.inputHint; }
    [[nodiscard]] QColor inputFocusedBorder() const { return m_values.inputFocusedBorder; }
    [[nodiscard]] QColor outlinedButtonBorder() const { return m_values.outlinedButtonBorder; }
    [[nodiscard]] QColor popupColor() const { return m_values.popupColor; }
    [[nodiscard]] QColor popupBorder() const { return m_values.popupBorder; }
    [[nodiscard]] QColor navigationBarBackground() const { return m_values.navigationBarBackground; }
    [[nodiscard]] QColor navigationIndicator() const { return m_values.navigationIndicator; }
    [[nodiscard]] QColor navigationSelected() const { return m_values.navigationSelected; }
    [[nodiscard]] QColor navigationUnselectedIcon() const { return m_values.navigationUnselectedIcon; }
    [[nodiscard]] QColor navigationUnselectedLabel() const { return m_values.navigationUnselectedLabel; }
    [[nodiscard]] QColor railBackground() const { return m_values.railBackground; }
    [[nodiscard]] QColor railSelected() const { return m_values.railSelected; }
    [[nodiscard]] QColor railUnselected() const { return m_values.railUnselected; }
    [[nodiscard]] QColor sliderActive() const { return m_values.sliderActive; }
    [[nodiscard]] QColor sliderInactive() const { return m_values.sliderInactive; }
    [[nodiscard]] QColor sliderOverlay() const { return m_values.sliderOverlay; }
    [[nodiscard]] QColor appBarForeground() const { return m_values.appBarForeground; }
    [[nodiscard]] qreal buttonRadius() const { return m_values.buttonRadius; }
    [[nodiscard]] qreal cardRadius() const { return m_values.cardRadius; }
    [[nodiscard]] qreal popupRadius() const { return m_values.popupRadius; }
    [[nodiscard]] qreal inputRadius() const { return m_values.inputRadius; }
    [[nodiscard]] qreal listTileRadius() const { return m_values.listTileRadius; }
    [[nodiscard]] qreal navigationBarHeight() const { return m_values.navigationBarHeight; }
    // Returns a copy on each call, so a caller holding it sees no later change until it reads
    // again.
    [[nodiscard]] ThemeTextStyles styles() const { return m_values.styles; }

    // Stored apart from ThemeValues and notified by textScaleChanged rather than changed. With 1
    // as the normal size, 1.25 means text a quarter larger.
    [[nodiscard]] qreal textScale() const { return m_textScale; }
    // This is the WRITE accessor of textScale and the only setter the class exposes.
    void setTextScale(qreal scale);

    // For C++ callers. It returns a reference into m_values that stays valid as long as this
    // AppTheme does and shows whatever m_values holds when read, unlike the copies the property
    // getters return.
    [[nodiscard]] const ThemeValues &values() const { return m_values; }

Q_SIGNALS:
    // One signal serves every property except textScale, so a single emission re-evaluates each
    // QML binding on the theme and all roles switch at once.
    void changed();
    void textScaleChanged();

private:
    void rebuild();

    // Both references are bound once in the constructor and never reseated.
    ThemeController &m_palette;
    ThemeModeController &m_mode;
    // The source for every property getter except mode() and textScale().
    ThemeValues m_values;
    // Starts at the normal size, 1, until setTextScale changes it.
    qreal m_textScale = 1;
};

} // namespace calyra
