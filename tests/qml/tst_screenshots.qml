import QtQuick
import QtTest
import Calyra.App
import Calyra.Test

// Pictures of the real window for eyes, taken only when CALYRA_SCREENSHOT_DIR is set
// (scripts/screenshots.sh runs this under Xvfb with real GL).
TestCase {
    id: testCase
    name: "Screenshots"
    when: windowShown

    readonly property string bootstrapPath: "/api/calyra/apps/v2/bootstrap"
    readonly property var sizes: [Qt.size(1100, 720), Qt.size(700, 900)]

    Component {
        id: windowComponent
        CalyraApp {
            minimumWidth: 0
            minimumHeight: 0
        }
    }

    function initTestCase() {
        if (TestApp.screenshotDir === "")
            skip("CALYRA_SCREENSHOT_DIR is not set")
    }

    function cleanup() {
        TestServer.reset()
        App.themeMode.mode = "dark"
    }

    // `ready`, when given, tells from the window when the screen has its content.
    function shoot(name, prepare, ready) {
        for (const mode of ["dark", "light"]) {
            for (const size of testCase.sizes) {
                App.themeMode.mode = mode
                prepare()
                const window = createTemporaryObject(windowComponent, testCase,
                                                     { width: size.width, height: size.height, visible: true })
                verify(window)
                waitForRendering(window.contentItem, 5000)
                const view = findChild(window.contentItem, "routerView")
                tryVerify(() => view.item && !view.item.busy)
                if (ready) {
                    tryVerify(() => ready(window), 15000, name)
                    waitForRendering(window.contentItem, 5000)
                }
                const path = TestApp.screenshotDir + "/" + name + "-" + mode + "-" + size.width + "x" + size.height + ".png"
                // The whole window: the router view fills it.
                grabImage(view).save(path)
                window.destroy()
            }
        }
    }

    // First: the loading view shows only until the run's first bootstrap answer.
    function test_aSplashLoading() {
        shoot("splash-loading", () => {
            TestApp.signIn()
            TestServer.fault(testCase.bootstrapPath, "hang")
            TestApp.invalidateBootstrap()
            App.router.go("/")
        })
    }

    function test_splashError() {
        shoot("splash-error", () => {
            TestApp.signIn()
            TestServer.envelope(testCase.bootstrapPath, { api_version: 2 })
            TestApp.refreshBootstrap()
            App.router.go("/")
        })
    }

    function test_login() {
        shoot("login", () => TestApp.signOut())
    }

    function test_explorer() {
        shoot("explorer", () => {
            TestApp.signIn()
            const api = "/api/calyra/apps/v2"
            const tracks = []
            for (let i = 1; i <= 12; ++i)
                tracks.push({ id: "t" + i, title: "Morceau " + i, artist: "Artiste " + (i % 4 + 1),
                              album: "Album " + (i % 3 + 1), duration_ms: 150000 + i * 7000 })
            TestServer.envelope(api + "/catalog/tracks", tracks)
            TestServer.envelope(api + "/catalog/albums", [
                { id: "a1", title: "Album 1", artist: "Artiste 1" },
                { id: "a2", title: "Album 2", artist: "Artiste 2" },
                { id: "a3", title: "Album 3", artist: "Artiste 3" }
            ])
            App.router.go("/catalog")
        }, window => {
            const list = findChild(window.contentItem, "trackList")
            return list && list.count > 0
        })
    }

    function test_home() {
        shoot("home", () => {
            TestApp.signIn()
            App.router.go("/home")
        })
    }
}
