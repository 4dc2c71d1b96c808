import QtQuick
import QtQuick.Controls
import QtTest
import Calyra.App
import Calyra.Test

Item {
    id: root
    width: 900
    height: 1400
    visible: true

    readonly property string storePath: "/api/v1/apps/calyra/updates"

    Component {
        id: screenComponent
        SettingsScreen {}
    }

    MessageBarView {}

    SignalSpy {
        id: navigations
        target: App.router
        signalName: "navigated"
    }

    TestCase {
        name: "Settings"
        when: windowShown

        function init() {
            TestServer.reset()
            TestApp.setServerUrl(TestServer.baseUrl)
            TestApp.signIn()
            TestApp.useUpdateStore(true)
            App.router.go("/settings")
            compare(App.router.location, "/settings")
            MessageBar.dismiss()
            navigations.clear()
        }

        function cleanup() {
            MessageBar.dismiss()
            TestApp.useUpdateStore(false)
            TestApp.setDesktopColorScheme("none")
            App.themeMode.mode = "dark"
            TestServer.reset()
            TestApp.setServerUrl(TestServer.baseUrl)
            TestApp.signIn()
        }

        function createScreen() {
            const screen = createTemporaryObject(screenComponent, root, { width: root.width, height: root.height })
            verify(screen)
            waitForRendering(screen)
            return screen
        }

        function test_pageLayout() {
            const screen = createScreen()
            const list = findChild(screen, "settingsList")
            compare(list.width, 860)
            compare(list.x, 20)
            // Taller than the window: the bar stays on screen.
            screen.height = 500
            tryCompare(findChild(screen, "settingsScrollBar"), "visible", true)
            compare(findChild(screen, "serverUrlField").text, TestServer.baseUrl)
            compare(findChild(screen, "serverUrlField").placeholderText, screen.settings.defaultServerUrl)
            verify(/^Version \S+\+\S+$/.test(findChild(screen, "versionText").text))
            verify(findChild(screen, "signOutButton").visible)
            verify(!findChild(screen, "signInButton").visible)
            verify(!findChild(screen, "updateStatus").visible)
            verify(!findChild(screen, "updateError").visible)
        }

        // Tab walks down a page taller than the window: each control it reaches is scrolled
        // into view and ringed; a click focuses without a ring.
        function test_tabRevealsAndRingsEachControl() {
            const screen = createScreen()
            screen.height = 500
            const list = findChild(screen, "settingsList")
            const field = findChild(screen, "serverUrlField")
            const signOut = findChild(screen, "signOutButton")
            field.forceActiveFocus(Qt.TabFocusReason)
            for (let i = 0; i < 10 && !signOut.activeFocus; ++i)
                keyClick(Qt.Key_Tab)
            verify(signOut.activeFocus)
            verify(signOut.visualFocus)
            const top = signOut.mapToItem(list, 0, 0).y
            verify(list.contentY > 0)
            verify(top >= 0 && top + signOut.height <= list.height, "sign-out button at " + top)
            const ring = findChild(signOut, "focusRing")
            verify(ring && ring.visible)

            keyClick(Qt.Key_Tab, Qt.ShiftModifier)
            verify(!ring.visible)

            list.contentY = 0
            const chip = findChild(screen, "themeChip_dark")
            mouseClick(chip)
            verify(chip.activeFocus)
            verify(!findChild(chip, "focusRing").visible)
        }

        function test_shortcutsOpenTheirPages_data() {
            return [
                { tag: "favourites", label: "Favoris", location: "/library" },
                { tag: "tessel", label: "Tessel", location: "/tessel" }
            ]
        }

        function test_shortcutsOpenTheirPages(data) {
            const screen = createScreen()
            const row = findChild(screen, "profileAction_" + data.label)
            verify(row.height >= 56)
            mouseClick(row)
            compare(App.router.location, data.location)
        }

        function test_blankAddressDoesNothing() {
            const screen = createScreen()
            const field = findChild(screen, "serverUrlField")
            const rebuilds = TestApp.clientRebuilds
            field.text = "   "
            mouseClick(findChild(screen, "saveServerButton"))
            wait(0)
            compare(TestApp.clientRebuilds, rebuilds)
            verify(!MessageBar.shown)
            compare(App.serverUrl, TestServer.baseUrl)
        }

        function test_sameAddressSavedTwice() {
            const screen = createScreen()
            const field = findChild(screen, "serverUrlField")
            const rebuilds = TestApp.clientRebuilds
            field.text = "  " + TestServer.baseUrl + " "
            for (let i = 1; i <= 2; ++i) {
                mouseClick(findChild(screen, "saveServerButton"))
                tryCompare(MessageBar, "shown", true)
                compare(MessageBar.text, "Serveur Orvane mis à jour.")
                compare(TestApp.clientRebuilds, rebuilds + i)
                MessageBar.dismiss()
                verify(!MessageBar.shown)
            }
            compare(App.serverUrl, TestServer.baseUrl)
            verify(App.signedIn)
            compare(App.router.location, "/settings")
        }

        // The stored session belongs to the server that issued it: another address means
        // signing in there. Enter in the field saves too.
        function test_anotherServerLeadsToTheLoginScreen() {
            const screen = createScreen()
            const field = findChild(screen, "serverUrlField")
            field.text = "http://127.0.0.2:9"
            field.forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryCompare(App.router, "location", "/login")
            compare(App.serverUrl, "http://127.0.0.2:9")
            verify(!App.signedIn)
            wait(0)
            compare(App.router.location, "/login")
            verify(navigations.count <= 2, "navigations: " + navigations.count)
        }

        function test_updateCheckResult_data() {
            return [
                { tag: "up to date", status: 200,
                  body: { data: { available: false } },
                  title: "Calyra est à jour", latest: "", notes: "", download: false, error: "" },
                { tag: "offered", status: 200,
                  body: { data: { available: true, version: "2.1.0", releaseNotes: "Corrections diverses",
                                  artifact: { url: "/files/Calyra.exe", sha256: "abc" } } },
                  title: "Mise à jour disponible", latest: "Dernière version : 2.1.0",
                  notes: "Corrections diverses", download: true, error: "" },
                { tag: "store refusal", status: 429,
                  body: { error: { code: "rate_limited", message: "slow down" } },
                  title: "", latest: "", notes: "", download: false,
                  error: "Trop de vérifications ont été effectuées. Réessayez plus tard." }
            ]
        }

        function test_updateCheckResult(data) {
            TestServer.json(root.storePath, data.body, data.status)
            const screen = createScreen()
            mouseClick(findChild(screen, "checkUpdateButton"))
            tryCompare(screen.settings, "checkingUpdate", false)
            compare(TestServer.requests(root.storePath).length, 1)
            compare(TestServer.requests(root.storePath)[0].query.current_version, "1.0.0")
            const status = findChild(screen, "updateStatus")
            compare(status.visible, data.title !== "")
            if (data.title !== "") {
                compare(findChild(status, "updateTitle").text, data.title)
                compare(findChild(status, "latestVersion").visible, data.latest !== "")
                compare(findChild(status, "latestVersion").text, data.latest)
                compare(findChild(status, "releaseNotes").visible, data.notes !== "")
                compare(findChild(status, "releaseNotes").text, data.notes)
                compare(findChild(status, "downloadButton").visible, data.download)
                compare(findChild(status, "downloadButton").text, "Télécharger")
            }
            const error = findChild(screen, "updateError")
            compare(error.visible, data.error !== "")
            compare(error.text, data.error)
            compare(error.color, App.theme.error)
            verify(findChild(screen, "checkUpdateButton").enabled)
        }

        function test_buttonWaitsForTheCheck() {
            TestServer.envelope(root.storePath, { available: false }, 400)
            const screen = createScreen()
            const button = findChild(screen, "checkUpdateButton")
            compare(button.text, "Vérifier les mises à jour")
            button.forceActiveFocus()
            keyClick(Qt.Key_Space)
            compare(button.text, "Vérification…")
            verify(!button.enabled)
            tryCompare(button, "enabled", true)
            compare(button.text, "Vérifier les mises à jour")
            compare(findChild(screen, "updateTitle").text, "Calyra est à jour")
        }

        // An answer with no record hides the last one.
        function test_noRecordHidesTheLastOne() {
            TestServer.json(root.storePath, { data: { available: false } })
            const screen = createScreen()
            mouseClick(findChild(screen, "checkUpdateButton"))
            tryCompare(findChild(screen, "updateStatus"), "visible", true)
            TestApp.useUpdateStore(false)
            mouseClick(findChild(screen, "checkUpdateButton"))
            tryCompare(findChild(screen, "updateStatus"), "visible", false)
            verify(!findChild(screen, "updateError").visible)
        }

        function test_signedOutOffersSignIn() {
            TestApp.signOut()
            const screen = createScreen()
            verify(!findChild(screen, "signOutButton").visible)
            const signIn = findChild(screen, "signInButton")
            verify(signIn.visible)
            compare(signIn.text, "Se connecter")
            App.router.go("/settings")
            mouseClick(signIn)
            compare(App.router.location, "/login")
        }

        function test_signOutEndsOnTheLoginScreen() {
            App.themeMode.mode = "light"
            const screen = createScreen()
            compare(TestApp.storedTokens().length, 2)
            const rebuilds = TestApp.clientRebuilds
            const button = findChild(screen, "signOutButton")
            compare(button.text, "Se déconnecter")
            mouseClick(button)
            tryCompare(App.router, "location", "/login")
            compare(TestApp.storedTokens(), [])
            verify(!App.signedIn)
            verify(App.session.requireLogin)
            compare(TestApp.clientRebuilds, rebuilds + 1)
            compare(App.serverUrl, TestServer.baseUrl)
            compare(App.themeMode.mode, "light")
            // Nothing was asked of the server.
            compare(TestServer.total(), 0)
            wait(0)
            compare(App.router.location, "/login")
        }

        function test_autoFollowsTheDesktop() {
            const screen = createScreen()
            TestApp.setDesktopColorScheme("light")
            mouseClick(findChild(screen, "themeChip_system"))
            compare(App.themeMode.mode, "system")
            verify(findChild(screen, "themeChip_system").selected)
            verify(!findChild(screen, "themeChip_dark").selected)
            verify(!App.theme.dark)
            TestApp.setDesktopColorScheme("dark")
            verify(App.theme.dark)
            TestApp.setDesktopColorScheme("light")
            verify(!App.theme.dark)

            // A fixed choice no longer follows; chosen from the keyboard.
            const light = findChild(screen, "themeChip_light")
            light.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(App.themeMode.mode, "light")
            verify(light.selected)
            TestApp.setDesktopColorScheme("dark")
            verify(!App.theme.dark)
        }
    }
}
