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
}
