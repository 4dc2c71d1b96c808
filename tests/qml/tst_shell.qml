import QtQuick
import QtTest
import Calyra.App
import Calyra.Test

Item {
    id: root
    width: 1200
    height: 1000
    visible: true

    Component {
        id: shellComponent
        AppShell {}
    }

    TestCase {
        name: "Shell"
        when: windowShown

        function initTestCase() {
            TestApp.signIn()
            tryCompare(App.router, "requireLogin", false)
        }

        function init() {
            App.router.go("/home")
        }

        function createShell(width, height) {
            const shell = createTemporaryObject(shellComponent, root, { width: width, height: height })
            verify(shell)
            // Positioners lay out their destinations when the frame is prepared.
            waitForRendering(shell)
            return shell
        }

        function test_destinationPerLocation_data() {
            return [
                { tag: "playlist detail", location: "/library/playlist/p1", index: 1, miniPlayer: true },
                { tag: "search", location: "/search", index: 1, miniPlayer: true },
                { tag: "player", location: "/player", index: 2, miniPlayer: false },
                { tag: "tessel", location: "/tessel", index: 3, miniPlayer: true },
                { tag: "settings", location: "/settings", index: 4, miniPlayer: true },
                { tag: "home", location: "/home", index: 0, miniPlayer: true }
            ]
        }

        function test_destinationPerLocation(data) {
            const shell = createShell(1100, 720)
            App.router.go(data.location)
            compare(shell.index, data.index)
            const rail = findChild(shell, "desktopNavigation")
            for (let i = 0; i < 5; ++i)
                compare(findChild(rail, "destination_" + i).selected, i === data.index, "destination " + i)
            compare(findChild(shell, "miniPlayerSlot").visible, data.miniPlayer)
            const pages = findChild(shell, "shellPages")
            tryCompare(pages, "busy", false)
            compare(pages.currentItem.location, data.location)
        }

        function test_layoutPerWindowSize_data() {
            return [
                { tag: "1000x700", width: 1000, height: 700, rail: true, railWidth: 88, extended: false },
                { tag: "1080x720", width: 1080, height: 720, rail: true, railWidth: 216, extended: true },
                { tag: "1100x720", width: 1100, height: 720, rail: true, railWidth: 216, extended: true },
                { tag: "700x900", width: 700, height: 900, rail: false }
            ]
        }

        function test_layoutPerWindowSize(data) {
            const shell = createShell(data.width, data.height)
            const rail = findChild(shell, "desktopNavigation")
            const bar = findChild(shell, "bottomNavigation")
            compare(rail.visible, data.rail)
            // A wide window never builds the bottom bar.
            compare(bar !== null && bar.visible, !data.rail)
            if (!data.rail)
                return
            compare(rail.width, data.railWidth)
            compare(findChild(rail, "railTitle").visible, data.extended)
            compare(findChild(rail, "railFooter").visible, data.extended)
        }

        function test_resizingSwitchesAtOnce() {
            const shell = createShell(1100, 720)
            const rail = findChild(shell, "desktopNavigation")
            shell.width = 1000
            shell.height = 700
            verify(rail.visible)
            compare(rail.width, 88)
            shell.width = 700
            shell.height = 900
            verify(!rail.visible)
            const bar = findChild(shell, "bottomNavigation")
            verify(bar.visible)
            compare(bar.height, bar.implicitHeight)
            // Kept once built: wide again hides it, narrow again shows the same bar.
            shell.width = 1100
            shell.height = 720
            verify(!findChild(shell, "bottomNavigation").visible)
            shell.width = 700
            shell.height = 900
            compare(findChild(shell, "bottomNavigation"), bar)
        }

        function test_choosingADestinationReplacesTheLocation_data() {
            return [
                { tag: "rail", width: 1100, height: 720, bar: "desktopNavigation" },
                { tag: "bottom bar", width: 700, height: 900, bar: "bottomNavigation" }
            ]
        }

        function test_choosingADestinationReplacesTheLocation(data) {
            const shell = createShell(data.width, data.height)
            App.router.push("/catalog/album/a1")
            compare(App.router.depth, 2)
            mouseClick(findChild(findChild(shell, data.bar), "destination_3"))
            compare(App.router.location, "/tessel")
            compare(App.router.depth, 1)
            const pages = findChild(shell, "shellPages")
            tryCompare(pages, "busy", false)
            compare(pages.depth, 1)
            compare(pages.currentItem.routeName, "tessel")
        }

        function test_keyboardShortcutsOpenDestinations() {
            createShell(1100, 720)
            App.router.push("/catalog/album/a1")
            keyClick(Qt.Key_5, Qt.ControlModifier)
            compare(App.router.location, "/settings")
            compare(App.router.depth, 1)
            keyClick(Qt.Key_2, Qt.ControlModifier)
            compare(App.router.location, "/catalog")
        }

        function test_pushAndPopStackPages() {
            const shell = createShell(1100, 720)
            const pages = findChild(shell, "shellPages")
            App.router.push("/catalog/album/a1")
            tryCompare(pages, "busy", false)
            compare(pages.depth, 2)
            compare(pages.currentItem.params.id, "a1")
            verify(App.router.pop())
            tryCompare(pages, "busy", false)
            compare(pages.depth, 1)
            compare(pages.currentItem.location, "/home")
        }
    }
}
