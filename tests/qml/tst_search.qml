import QtQuick
import QtQuick.Controls
import QtTest
import Calyra.App
import Calyra.Test

Item {
    id: root
    width: 1100
    height: 720
    visible: true

    readonly property string searchPath: "/api/calyra/apps/v2/catalog/search"

    Component {
        id: screenComponent
        SearchScreen {
            anchors.fill: parent
        }
    }
    Component {
        id: inputComponent
        SearchInput {}
    }
    Component {
        id: shellComponent
        AppShell {
            anchors.fill: parent
        }
    }

    TestCase {
        name: "Search"
        when: windowShown

        function initTestCase() {
            TestApp.signIn()
        }

        function init() {
            TestServer.reset()
            TestApp.loadQueue([])
            // The query lives for the whole run: each case starts without one.
            createTemporaryObject(inputComponent, root).clear()
            // Frozen: only advanceClock() moves the debounce on.
            TestApp.setClockScale(6e8)
        }

        function cleanup() {
            TestApp.resetClock()
        }

        function tracks(titles) {
            return titles.map((title, i) => ({ id: "t" + i, title: title, artist: "Artiste", duration_ms: 180000 }))
        }

        function type(text) {
            for (const c of text)
                keyClick(c)
        }

        function openScreen() {
            const screen = createTemporaryObject(screenComponent, root)
            tryCompare(findChild(screen, "searchField"), "activeFocus", true)
            return screen
        }

        function queriesSent() {
            return TestServer.requests(root.searchPath).map(request => request.query.q)
        }

        function test_typedTextBecomesOneRequest_data() {
            return [
                { tag: "typed quickly", keys: "abc", sent: ["abc"], shown: "resultList" },
                { tag: "leading space kept", keys: " rock", sent: [" rock"], shown: "resultList" },
                { tag: "spaces only", keys: "   ", sent: [], shown: "noResultsText" }
            ]
        }

        function test_typedTextBecomesOneRequest(data) {
            TestServer.envelope(root.searchPath, tracks(["Un", "Deux"]))
            const screen = openScreen()
            type(data.keys)
            compare(findChild(screen, "promptText").visible, true)
            TestApp.advanceClock(300)
            tryCompare(findChild(screen, data.shown), "visible", true)
            compare(findChild(screen, "promptText").visible, false)
            if (data.shown === "noResultsText")
                compare(findChild(screen, "noResultsText").text, "Aucun résultat")
            compare(queriesSent(), data.sent)
        }

        // The button follows the query, not the field, and clearing shows the prompt at once.
        function test_clearButtonFollowsTheQuery() {
            TestServer.envelope(root.searchPath, tracks(["Rock"]))
            const screen = openScreen()
            const clear = findChild(screen, "clearButton")
            const field = findChild(screen, "searchField")
            compare(field.placeholderText, "Rechercher une piste…")
            type("rock")
            compare(clear.visible, false)
            TestApp.advanceClock(300)
            tryCompare(clear, "visible", true)
            tryCompare(findChild(screen, "resultList"), "count", 1)

            type("s")
            mouseClick(clear)
            compare(clear.visible, false)
            compare(field.text, "")
            const prompt = findChild(screen, "promptText")
            verify(prompt.visible)
            compare(prompt.text, "Entrez un terme pour rechercher")
            compare(findChild(screen, "results").visible, false)
            compare(queriesSent(), ["rock"])
        }

        function test_escapeClearsFieldAndQuery() {
            TestServer.envelope(root.searchPath, tracks(["Rock"]))
            const screen = openScreen()
            type("rock")
            TestApp.advanceClock(300)
            tryCompare(findChild(screen, "clearButton"), "visible", true)
            keyClick(Qt.Key_Escape)
            compare(findChild(screen, "searchField").text, "")
            compare(findChild(screen, "clearButton").visible, false)
            verify(findChild(screen, "promptText").visible)
        }

        // A new visit: an empty field, the query left behind with its button and its results.
        function test_returnShowsThePreviousQuery() {
            TestServer.envelope(root.searchPath, tracks(["Rock 1", "Rock 2"]))
            let screen = openScreen()
            type("rock")
            TestApp.advanceClock(300)
            tryCompare(findChild(screen, "resultList"), "count", 2)
            screen.destroy()

            screen = openScreen()
            compare(findChild(screen, "searchField").text, "")
            verify(findChild(screen, "clearButton").visible)
            tryCompare(findChild(screen, "resultList"), "count", 2)
        }

        // A new query's first load shows the spinner instead of the old results.
        function test_newQueryLoadsWithoutTheOldResults() {
            TestServer.envelope(root.searchPath, tracks(["Rock"]))
            const screen = openScreen()
            type("rock")
            TestApp.advanceClock(300)
            const list = findChild(screen, "resultList")
            tryCompare(list, "count", 1)

            TestServer.envelope(root.searchPath, tracks(["Rocks"]), 2000)
            type("s")
            TestApp.advanceClock(300)
            tryVerify(() => findChild(screen, "loadingIndicator")?.visible ?? false)
            tryVerify(() => TestServer.count(root.searchPath) === 2)
            compare(list.visible, false)
            compare(findChild(screen, "readyContent").visible, false)
        }

        function test_failureShowsTheMessageWithoutRetry() {
            TestServer.status(root.searchPath, 500)
            const screen = openScreen()
            type("rock")
            TestApp.advanceClock(300)
            tryVerify(() => findChild(screen, "errorView")?.visible ?? false)
            const error = findChild(screen, "errorView")
            verify(findChild(error, "errorMessage").text.length > 0)
            compare(findChild(error, "retryButton").visible, false)
        }

        function test_tapPlaysTheResultsFromThatRow() {
            TestServer.envelope(root.searchPath, tracks(["Un", "Deux", "Trois"]))
            const screen = openScreen()
            type("u")
            TestApp.advanceClock(300)
            const list = findChild(screen, "resultList")
            tryCompare(list, "count", 3)
            // At most 980 wide, centred.
            const row = list.itemAtIndex(1)
            compare(row.width, 980)
            compare(row.x, (list.width - 980) / 2)
            compare(findChild(screen, "resultScrollBar").visible, false)
            // The row's context menu waits on this screen being shown.
            compare(row.screen, screen)
            mouseClick(row)
            tryCompare(Playback, "title", "Deux")
        }

        function test_longResultsShowAScrollBar() {
            const titles = []
            for (let i = 0; i < 30; ++i)
                titles.push("Titre " + i)
            TestServer.envelope(root.searchPath, tracks(titles))
            const screen = openScreen()
            type("t")
            TestApp.advanceClock(300)
            const list = findChild(screen, "resultList")
            tryCompare(list, "count", 30)
            const bar = findChild(screen, "resultScrollBar")
            tryCompare(bar, "visible", true)
            // Rows stay clear of it, also when narrower than their widest.
            screen.anchors.fill = undefined
            screen.width = 600
            const row = list.itemAtIndex(0)
            verify(row.x + row.width <= list.width - bar.width)
        }

        // Ctrl+F from another page opens search with its field focused, and focuses the field
        // again when search is already shown.
        function test_ctrlFOpensSearchFocused() {
            App.router.go("/home")
            const shell = createTemporaryObject(shellComponent, root)
            const pages = findChild(shell, "shellPages")
            keyClick(Qt.Key_F, Qt.ControlModifier)
            compare(App.router.routeName, "search")
            tryCompare(pages, "busy", false)
            const field = findChild(pages.currentItem, "searchField")
            tryCompare(field, "activeFocus", true)

            root.forceActiveFocus()
            verify(!field.activeFocus)
            keyClick(Qt.Key_F, Qt.ControlModifier)
            compare(field.activeFocus, true)
        }

        // Going to search the ordinary way focuses the field too; a check that comes due once the
        // screen is leaving changes nothing.
        function test_leavingScreenDropsItsPendingCheck() {
            App.router.go("/home")
            const shell = createTemporaryObject(shellComponent, root)
            const pages = findChild(shell, "shellPages")
            App.router.go("/search")
            tryCompare(pages, "busy", false)
            const screen = pages.currentItem.screen
            tryCompare(findChild(screen, "searchField"), "activeFocus", true)
            type("jazz")
            App.router.go("/home")
            // The check comes due while the page is still on its way out.
            TestApp.advanceClock(300)
            tryCompare(pages, "busy", false)
            App.router.go("/search")
            tryCompare(pages, "busy", false)
            verify(findChild(pages.currentItem.screen, "promptText").visible)
            compare(queriesSent(), [])
        }
    }
}
