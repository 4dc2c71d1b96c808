import QtQuick
import QtTest
import Calyra.App

TestCase {
    name: "AppTheme"

    property string modeBefore

    function initTestCase() {
        modeBefore = App.themeMode.mode
    }

    function cleanup() {
        App.themeMode.mode = modeBefore
    }

    // Every role of the palette's dark scheme reaches the screens as it is, under the same name.
    function test_darkThemeShowsThePalettesScheme() {
        App.themeMode.mode = "dark"
        const scheme = App.palette.darkScheme
        const roles = Object.keys(scheme)
        // An empty list would let every role through unchecked.
        verify(roles.length > 10, roles)
        for (const role of roles)
            compare(App.theme[role], scheme[role], role)
    }

    // Screens read each text role by name; its colour follows the theme's text colour at the
    // role's own opacity.
    function test_textStylesReachTheScreensByRole_data() {
        return [
            { tag: "headlineMedium", pixelSize: 28, weight: 800, opacity: 1 },
            { tag: "titleLarge", pixelSize: 18, weight: 600, opacity: 1 },
            { tag: "bodyMedium", pixelSize: 14, weight: 400, opacity: 0.85 },
            { tag: "bodySmall", pixelSize: 12, weight: 400, opacity: 0.60 },
        ]
    }

    function test_textStylesReachTheScreensByRole(data) {
        for (const mode of ["light", "dark"]) {
            App.themeMode.mode = mode
            const style = App.theme.styles[data.tag]
            compare(style.font.pixelSize, data.pixelSize, mode)
            compare(style.size, data.pixelSize, mode)
            compare(style.font.weight, data.weight, mode)
            const text = App.theme.textColor
            fuzzyCompare(style.color.r, text.r, 0.01, mode)
            fuzzyCompare(style.color.a, data.opacity < 1 ? data.opacity : text.a, 0.01, mode)
        }
    }
}
