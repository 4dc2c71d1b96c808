import QtQuick
import QtTest
import Calyra.App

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
}
