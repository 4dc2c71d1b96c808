import QtQuick
import QtQuick.Controls
import QtTest
import Calyra.App
import Calyra.Test

Item {
    id: root
    width: 1100
    height: 800
    visible: true

    readonly property string api: "/api/calyra/apps/v2"
    readonly property string tracksPath: api + "/catalog/tracks"
    readonly property string albumsPath: api + "/catalog/albums"

    Component {
        id: homeComponent
        HomeScreen {}
    }
    Component {
        id: tesselComponent
        TesselScreen {
            anchors.fill: parent
        }
    }

    function tracks(count) {
        const list = []
        for (let i = 1; i <= count; ++i)
            list.push({ id: "t" + i, title: "Titre " + i, artist: "Artiste " + i, duration_ms: 60000 })
        return list
    }

    function albums(count) {
        const list = []
        for (let i = 1; i <= count; ++i)
            list.push({ id: "a" + i, title: "Album " + i, artist: "Artiste " + i })
        return list
    }

    TestCase {
        id: testCase
        name: "Home"
        when: windowShown

        property real normalTextScale: 1

        function initTestCase() {
            normalTextScale = App.theme.textScale
            TestApp.signIn()
        }

        function init() {
            TestServer.reset()
        }

        function cleanup() {
            App.theme.textScale = normalTextScale
            TestApp.loadQueue([])
        }

        // A home screen with `trackCount` tracks and `albumCount` albums, its body shown.
        function homeWith(trackCount, albumCount, properties) {
            TestServer.envelope(root.tracksPath, root.tracks(trackCount))
            TestServer.envelope(root.albumsPath, root.albums(albumCount))
            const screen = createTemporaryObject(homeComponent, root,
                                                 Object.assign({ width: root.width, height: root.height }, properties || {}))
            tryVerify(() => findChild(screen, "homeContent") !== null)
            const albumHolder = findChild(screen, "homeAlbums")
            tryVerify(() => albumHolder.ready || albumHolder.failed)
            // The shortcuts settle on their rows before anything is measured or clicked.
            const actions = findChild(screen, "quickActions")
            if (actions)
                waitForItemPolished(actions.children[0])
            return screen
        }

        function shown(item) {
            return item !== null && item.visible
        }

        function recentRows(screen) {
            let rows = 0
            while (findChild(screen, "recentRow" + rows) !== null)
                ++rows
            return rows
        }

        function test_sections_data() {
            return [
                { tag: "no tracks, 20 albums", tracks: 0, albums: 20, recent: 0, cards: 0 },
                { tag: "3 tracks, no albums", tracks: 3, albums: 0, recent: 3, cards: 0 },
                { tag: "20 tracks, 20 albums", tracks: 20, albums: 20, recent: 5, cards: 8 },
            ]
        }

        function test_sections(data) {
            const screen = homeWith(data.tracks, data.albums)
            tryCompare(findChild(screen, "albumStrip"), "count", Math.min(data.albums, 8))
            // The header is always there.
            compare(findChild(screen, "greeting").text, "Bonjour")
            compare(findChild(screen, "searchAction").ToolTip.text, "Rechercher")
            compare(findChild(screen, "profileAction").ToolTip.text, "Ouvrir le profil")

            const empty = data.tracks === 0
            compare(shown(findChild(screen, "emptyHome")), empty)
            if (empty)
                compare(findChild(screen, "emptyHomeText").text, "Aucune musique publique pour le moment.")
            compare(shown(findChild(screen, "quickActions")), !empty)
            compare(shown(findChild(screen, "featuredTrack")), !empty)
            compare(recentRows(screen), data.recent)
            if (!empty) {
                // The featured track is the first of the recent rows.
                compare(findChild(screen, "featuredTitle").text, "Titre 1")
                compare(findChild(findChild(screen, "recentRow0"), "recentPlay0").ToolTip.text, "Lire Titre 1")
            }
            compare(shown(findChild(screen, "albumSection")), data.cards > 0)
            compare(shown(findChild(screen, "albumStrip")), data.cards > 0)
            compare(shown(findChild(screen, "homeError")), false)
        }

        // Only the track list decides the body: a failed album list leaves no section and no error.
        function test_albumFailureWhileTracksLoad() {
            TestServer.envelope(root.tracksPath, root.tracks(3), 400)
            TestServer.status(root.albumsPath, 500)
            const screen = createTemporaryObject(homeComponent, root, { width: root.width, height: root.height })
            tryVerify(() => findChild(screen, "homeLoading") !== null)
            tryVerify(() => findChild(screen, "homeAlbums").failed)
            verify(findChild(screen, "homeLoading") !== null)
            tryVerify(() => findChild(screen, "homeContent") !== null)
            compare(recentRows(screen), 3)
            verify(shown(findChild(screen, "quickActions")))
            compare(shown(findChild(screen, "albumSection")), false)
            compare(findChild(screen, "homeError"), null)
        }

        // The album strip keeps the last list it had when a reload fails.
        function test_albumsKeptAfterFailedReload() {
            const screen = homeWith(3, 4)
            tryCompare(findChild(screen, "albumStrip"), "count", 4)
            TestServer.status(root.albumsPath, 500)
            const holder = findChild(screen, "homeAlbums")
            holder.invalidate()
            tryCompare(holder, "failed", true)
            verify(shown(findChild(screen, "albumSection")))
            compare(findChild(screen, "albumStrip").count, 4)
        }

        // The track list falls back on the last list it had; an empty one leaves the failure.
        function test_trackFailureOffersRetry() {
            const screen = homeWith(0, 2)
            TestServer.status(root.tracksPath, 404)
            findChild(screen, "homeTracks").invalidate()
            tryVerify(() => findChild(screen, "homeError") !== null)
            compare(findChild(screen, "homeErrorText").text, "Le catalogue est momentanément indisponible.")
            compare(findChild(screen, "homeContent"), null)

            TestServer.envelope(root.tracksPath, root.tracks(2))
            mouseClick(findChild(screen, "homeRetry"))
            tryVerify(() => findChild(screen, "homeContent") !== null)
            compare(recentRows(screen), 2)
        }

        // Each play control starts the whole list, from the row's index in it.
        function test_playFromRecentRow_data() {
            return [
                { tag: "3 tracks, third row's button", tracks: 3, control: "recentPlay2", index: 2 },
                { tag: "20 tracks, third row's button", tracks: 20, control: "recentPlay2", index: 2 },
                { tag: "20 tracks, fifth row", tracks: 20, control: "recentRow4", index: 4 },
                { tag: "20 tracks, listen now", tracks: 20, control: "listenNow", index: 0 },
            ]
        }

        function test_playFromRecentRow(data) {
            TestApp.loadQueue([])
            const screen = homeWith(data.tracks, 0)
            mouseClick(findChild(screen, data.control))
            tryCompare(Playback, "title", "Titre " + (data.index + 1))
            compare(TestApp.queueTitles(), root.tracks(data.tracks).map(track => track.title))
        }

        // A right click is no tap: none of the home's controls plays or opens anything with it.
        function test_rightClickActsOnNothing_data() {
            return [
                { tag: "recent row", control: "recentRow1" },
                { tag: "recent row's button", control: "recentPlay1" },
            ]
        }

        function test_rightClickActsOnNothing(data) {
            TestApp.loadQueue([])
            const screen = homeWith(3, 0)
            mouseClick(findChild(screen, data.control), 10, 10, Qt.RightButton)
            compare(TestApp.queueTitles(), [])
        }

        function test_tooltipOfRecentRow() {
            TestServer.envelope(root.tracksPath, [{ id: "n", title: "Nuit", artist: "X" }])
            TestServer.envelope(root.albumsPath, [])
            const screen = createTemporaryObject(homeComponent, root, { width: root.width, height: root.height })
            tryVerify(() => findChild(screen, "recentPlay0") !== null)
            compare(findChild(screen, "recentPlay0").ToolTip.text, "Lire Nuit")
        }

        // The window's width decides, not the page's: the page here is always 700 wide.
        function test_wideFromWindowWidth900_data() {
            return [
                { tag: "899", window: 899, wide: false },
                { tag: "900", window: 900, wide: true },
            ]
        }

        function test_wideFromWindowWidth900(data) {
            const screen = homeWith(3, 0, { width: 700, windowWidth: data.window })
            const featured = findChild(screen, "featuredTrack")
            const recent = findChild(screen, "recentPanel")
            tryVerify(() => featured.width > 0 && recent.width > 0)
            if (data.wide) {
                compare(recent.y, featured.y)
                // Layouts place items on whole pixels.
                fuzzyCompare(recent.x, featured.x + featured.width + 20, 1)
                fuzzyCompare(featured.width / recent.width, 6 / 5, 0.01)
            } else {
                compare(recent.x, featured.x)
                compare(recent.y, featured.y + featured.height + 28)
                compare(recent.width, featured.width)
            }
        }

        // The window's own width is what the screen watches by default.
        function test_windowWidthIsTheWindows() {
            const screen = homeWith(1, 0)
            compare(screen.windowWidth, screen.Window.width)
            verify(screen.windowWidth > 0)
        }

        // The actions get the page's width less 20 on each side.
        function test_quickActionsPerRow_data() {
            return [
                { tag: "719", available: 719, perRow: 2 },
                { tag: "720", available: 720, perRow: 4 },
            ]
        }

        function test_quickActionsPerRow(data) {
            const screen = homeWith(1, 0, { width: data.available + 40 })
            const actions = findChild(screen, "quickActions")
            compare(actions.width, data.available)
            const tiles = ["Favoris", "Albums", "Recherche", "Tessel"].map(label => findChild(actions, "quickAction_" + label))
            const tileWidth = (data.available - 10 * (data.perRow - 1)) / data.perRow
            for (const tile of tiles)
                fuzzyCompare(tile.width, tileWidth, 0.001)
            compare(tiles[data.perRow - 1].y, tiles[0].y)
            if (data.perRow === 2) {
                compare(tiles[2].y, tiles[0].y + tiles[0].height + 10)
                compare(tiles[2].x, tiles[0].x)
            }
            fuzzyCompare(tiles[data.perRow - 1].x + tileWidth, data.available, 0.001)
        }

        function test_featuredHeightFollowsTextScale_data() {
            return [
                { tag: "0.8", scale: 0.8, height: 280 },
                { tag: "1", scale: 1, height: 280 },
                { tag: "1.5", scale: 1.5, height: 360 },
                { tag: "2", scale: 2, height: 440 },
                { tag: "3", scale: 3, height: 440 },
            ]
        }

        function test_featuredHeightFollowsTextScale(data) {
            App.theme.textScale = data.scale
            const screen = homeWith(1, 0)
            compare(findChild(screen, "featuredTrack").height, data.height)
        }

        function test_navigation_data() {
            return [
                { tag: "search", control: "searchAction", location: "/search", pushed: false },
                { tag: "profile", control: "profileAction", location: "/settings", pushed: false },
                { tag: "favourites", control: "quickAction_Favoris", location: "/library", pushed: false },
                { tag: "albums", control: "quickAction_Albums", location: "/catalog", pushed: false },
                { tag: "search shortcut", control: "quickAction_Recherche", location: "/search", pushed: false },
                { tag: "tessel", control: "quickAction_Tessel", location: "/tessel", pushed: false },
                { tag: "see all", control: "seeAllAlbums", location: "/catalog", pushed: false },
                { tag: "album", control: "albumCard2", location: "/catalog/album/a3", pushed: true },
            ]
        }

        function test_navigation(data) {
            App.router.go("/home")
            const screen = homeWith(3, 4)
            tryCompare(findChild(screen, "albumStrip"), "count", 4)
            const depth = App.router.depth
            mouseClick(findChild(screen, data.control))
            compare(App.router.location, data.location)
            compare(App.router.depth, data.pushed ? depth + 1 : depth)
        }

        function test_enterActivatesAShortcut() {
            App.router.go("/home")
            const screen = homeWith(1, 0)
            const tile = findChild(screen, "quickAction_Tessel")
            tile.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(App.router.location, "/tessel")
        }

        // The pull spins until both lists have arrived, or stops at the first failure. (The
        // track list falls back on the last one it had, so the album list is the one to fail.)
        function test_pullRefreshesBothLists_data() {
            return [
                { tag: "both arrive", albumsFail: false },
                { tag: "albums fail", albumsFail: true },
            ]
        }

        function test_pullRefreshesBothLists(data) {
            const screen = homeWith(3, 2)
            const refresh = findChild(screen, "homeRefresh")
            const trackHolder = findChild(screen, "homeTracks")
            const albumHolder = findChild(screen, "homeAlbums")
            TestServer.envelope(root.tracksPath, root.tracks(4), 1500)
            if (data.albumsFail)
                TestServer.status(root.albumsPath, 404)
            else
                TestServer.envelope(root.albumsPath, root.albums(5), 50)

            const page = findChild(screen, "homePage")
            mouseDrag(page, page.width / 2, 40, 0, 300, Qt.LeftButton, Qt.NoModifier, 10)
            tryCompare(refresh, "refreshing", true)
            const indicator = findChild(screen, "refreshIndicator")
            verify(indicator.visible)
            verify(findChild(indicator, "refreshSpinner").running)
            tryCompare(albumHolder, "refreshing", false)
            compare(TestServer.count(root.albumsPath), 2)
            compare(albumHolder.failed, data.albumsFail)
            verify(trackHolder.refreshing)
            compare(refresh.refreshing, !data.albumsFail)
            compare(indicator.visible, !data.albumsFail)

            tryCompare(trackHolder, "refreshing", false, 5000)
            compare(refresh.refreshing, false)
            compare(indicator.visible, false)
            tryVerify(() => findChild(indicator, "refreshSpinner") === null)
            compare(recentRows(screen), 4)
            // A failed album list is never shown: the strip keeps the last one.
            compare(findChild(screen, "albumStrip").count, data.albumsFail ? 2 : 5)
            compare(findChild(screen, "homeError"), null)
        }

        // A short page can be pulled all the same.
        function test_shortPageCanBePulled() {
            const screen = homeWith(0, 0)
            const page = findChild(screen, "homePage")
            verify(page.contentHeight < page.height)
            TestServer.envelope(root.tracksPath, root.tracks(1), 300)
            mouseDrag(page, page.width / 2, 40, 0, 300, Qt.LeftButton, Qt.NoModifier, 10)
            tryCompare(findChild(screen, "homeRefresh"), "refreshing", true)
            tryVerify(() => findChild(screen, "featuredTrack") !== null)
        }
    }

    TestCase {
        name: "Tessel"
        when: windowShown

        function test_saysWhatIsComing() {
            const screen = createTemporaryObject(tesselComponent, root)
            compare(findChild(screen, "tesselTitle").text, "En développement")
            compare(findChild(screen, "tesselText").text, "Les sessions d’écoute à plusieurs arriveront bientôt.")
            compare(findChild(screen, "tesselIcon").color, App.theme.primary)
            compare(findChild(screen, "backButton").visible, false)
        }
    }
}
