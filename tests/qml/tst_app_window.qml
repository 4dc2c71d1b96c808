import QtQuick
import QtQuick.Controls
import QtTest
import Calyra.App
import Calyra.Test

// The window's own notice: built while there is one, gone once dismissed; the first screens' types
// warmed up once the first frame is on screen.
TestCase {
    name: "AppWindow"
    when: windowShown

    Component {
        id: windowComponent
        CalyraApp {}
    }

    function cleanup() {
        App.notice = ""
        TestApp.useUpdateStore(false)
    }

    function test_noticeShowsAndDismisses() {
        const window = createTemporaryObject(windowComponent, null)
        verify(window)
        compare(findChild(window.contentItem, "notice"), null)

        App.notice = "Les identifiants restent en mémoire."
        const notice = findChild(window.contentItem, "notice")
        verify(notice)
        tryVerify(() => notice.visible && notice.height > 0)
        const label = findChild(notice, "noticeText")
        compare(label.text, "Les identifiants restent en mémoire.")

        mouseClick(findChild(notice, "noticeDismiss"))
        compare(App.notice, "")
        tryVerify(() => findChild(window.contentItem, "notice") === null)
    }

    function test_warmFirstScreensLoadsTheirTypes() {
        const window = createTemporaryObject(windowComponent, null)
        verify(window)
        window.warmFirstScreens()
        const warmed = window.warmTypes
        compare(warmed.length, 3)
        // A moved screen would leave its component in error, and the warm-up would do nothing.
        for (const component of warmed)
            tryVerify(() => component.status === Component.Ready, 5000, component.errorString())
        window.warmFirstScreens()
        verify(window.warmTypes === warmed, "asked once")
    }

    // The splash waits for the start-up prompt to close: the window must show it while the splash
    // is up, and home follows "Plus tard".
    function test_updateOfferedAtStartUpIsPromptedThenHomeFollows() {
        TestServer.reset()
        TestApp.setServerUrl(TestServer.baseUrl)
        TestApp.signIn()
        TestServer.envelope("/api/calyra/apps/v2/bootstrap", {})
        TestServer.json("/api/v1/apps/calyra/updates", {
            data: { available: true, version: "2.1.0", artifact: { url: "/files/Calyra.exe", sha256: "abc" } }
        })
        TestApp.useUpdateStore(true)
        App.router.go("/")
        const window = createTemporaryObject(windowComponent, null)
        verify(window)
        // Popups live in the window's overlay, not under its content: found through their layer.
        const layer = findChild(window.contentItem, "overlayLayer")
        tryVerify(() => findChild(layer, "updatePrompt")?.opened ?? false, 5000)
        const prompt = findChild(layer, "updatePrompt")
        compare(App.router.routeName, "splash")
        prompt.close()
        tryCompare(App.router, "location", "/home", 5000)
    }
}
