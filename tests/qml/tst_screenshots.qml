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

    function shoot(name, prepare) {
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

    function test_home() {
        shoot("home", () => {
            TestApp.signIn()
            App.router.go("/home")
        })
    }
}
