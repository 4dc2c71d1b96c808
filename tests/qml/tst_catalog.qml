import QtQuick
import QtQuick.Controls
import QtTest
import Calyra.App
import Calyra.Test

Item {
    id: root
    width: 1000
    height: 800
    visible: true

    readonly property string api: "/api/calyra/apps/v2"

    Component {
        id: albumsComponent
        AlbumListSource {}
    }
    Component {
        id: gridComponent
        AlbumGrid {
            height: 400
        }
    }
    Component {
        id: catalogComponent
        CatalogScreen {
            anchors.fill: parent
        }
    }
    Component {
        id: albumComponent
        AlbumDetailScreen {
            anchors.fill: parent
        }
    }
    Component {
        id: trackComponent
        TrackDetailScreen {
            width: root.width / 2
            height: root.height
        }
    }

    TestCase {
        name: "Catalog"
        when: windowShown

        function initTestCase() {
            TestApp.signIn()
        }

        function init() {
            TestServer.reset()
        }

        // The width the grid has for its cells is its own less 16 on each side.
        function test_albumGridColumns_data() {
            return [
                { tag: "519", available: 519, columns: 2 },
                { tag: "520", available: 520, columns: 3 },
                { tag: "759", available: 759, columns: 3 },
                { tag: "760", available: 760, columns: 4 },
                { tag: "1079", available: 1079, columns: 4 },
                { tag: "1080", available: 1080, columns: 5 },
                { tag: "1399", available: 1399, columns: 5 },
                { tag: "1400", available: 1400, columns: 6 }
            ]
        }

        function test_albumGridColumns(data) {
            const list = []
            for (let i = 0; i < 7; ++i)
                list.push({ id: "a" + i, title: "Album " + i, artist: "X" })
            TestServer.envelope(root.api + "/catalog/albums", list)
            const albums = createTemporaryObject(albumsComponent, root)
            tryCompare(albums, "ready", true)
            const grid = createTemporaryObject(gridComponent, root, { source: albums, width: data.available + 32 })
            compare(grid.columns, data.columns)
            fuzzyCompare(grid.cellWidth * data.columns, data.available + 16, 0.1)
            // The row holds exactly that many albums.
            const first = grid.itemAtIndex(0)
            compare(grid.itemAtIndex(data.columns - 1).y, first.y)
            verify(grid.itemAtIndex(data.columns).y > first.y)
            // Cells are 16 apart and 0.78 as wide as high.
            fuzzyCompare((grid.cellWidth - 16) / (grid.cellHeight - 16), 0.78, 0.0001)
        }

        function test_emptyTrackListRefreshesAndKeepsItsTextMeanwhile() {
            const tracks = root.api + "/catalog/tracks"
            TestServer.envelope(tracks, [])
            TestServer.envelope(root.api + "/catalog/albums", [])
            const screen = createTemporaryObject(catalogComponent, root)
            const page = findChild(screen, "tracksPage")
            tryCompare(findChild(page, "readyContent"), "visible", true)
            const text = findChild(page, "emptyText")
            compare(text.text, "Aucun titre public pour le moment.")
            verify(text.visible)

            TestServer.envelope(tracks, [], 300)
            mouseClick(findChild(page, "refreshButton"))
            compare(findChild(page, "loadingIndicator"), null)
            verify(text.visible)
            tryVerify(function() { return TestServer.count(tracks) === 2 })
            // The albums page is built once shown.
            compare(findChild(screen, "albumsPage"), null)
            findChild(screen, "explorerPages").currentIndex = 1
            tryVerify(() => findChild(screen, "albumsPage") !== null)
            compare(findChild(findChild(screen, "albumsPage"), "emptyText").text, "Aucun album disponible pour le moment.")
        }

        // A swipe towards the albums builds their page while the finger is still down.
        function test_albumsPageBuiltWhenASwipeHeadsForIt() {
            TestServer.envelope(root.api + "/catalog/tracks", [])
            TestServer.envelope(root.api + "/catalog/albums", [])
            const screen = createTemporaryObject(catalogComponent, root)
            const pages = findChild(screen, "explorerPages")
            tryCompare(findChild(screen, "tracksPage").source, "ready", true)
            compare(findChild(screen, "albumsPage"), null)
            const x = pages.width * 0.75
            const y = pages.height / 2
            mousePress(pages, x, y)
            for (let step = 1; step <= 10; ++step)
                mouseMove(pages, x - step * 20, y)
            tryVerify(() => findChild(screen, "albumsPage") !== null)
            mouseRelease(pages, x - 200, y)
        }

        function test_albumPage_data() {
            const track = function(id) { return { id: id, title: id, duration_ms: 65000 } }
            return [
                { tag: "count without tracks", album: { id: "a1", title: "Blue", artist: "X", track_count: 12, duration_ms: 0 },
                  summary: "12 pistes • 0:00", playable: false },
                { tag: "carried tracks counted", album: { id: "a1", title: "Blue", artist: "X", track_count: 10,
                                                          tracks: [track("t1"), track("t2"), track("t3")] },
                  summary: "3 pistes • 3:15", playable: true },
                { tag: "one track", album: { id: "a1", title: "Blue", artist: "X", track_count: 1, tracks: [track("t1")] },
                  summary: "1 pistes • 1:05", playable: true }
            ]
        }

        function test_albumPage(data) {
            TestServer.envelope(root.api + "/catalog/albums/a1", data.album)
            const screen = createTemporaryObject(albumComponent, root, { albumId: "a1" })
            tryCompare(findChild(screen, "albumSummary"), "text", data.summary)
            compare(findChild(screen, "albumTitle").text, "Blue")
            compare(findChild(screen, "playButton").enabled, data.playable)
            compare(findChild(screen, "shuffleButton").enabled, data.playable)
            compare(findChild(screen, "noTracks").visible, !data.playable)
            if (!data.playable) {
                compare(findChild(screen, "noTracks").text, "Aucune piste disponible.")
            } else {
                // The rows' context menus wait on this screen being shown.
                const list = findChild(screen, "albumTracks")
                tryVerify(() => list.itemAtIndex(0) !== null)
                compare(list.itemAtIndex(0).screen, screen)
            }
        }

        // A title that differs in case opens nothing; the exact one opens its album. Both look
        // in the same album list, in the order they were asked.
        function test_albumLinkOpensOnlyTheExactTitle() {
            App.router.go("/catalog")
            const depth = App.router.depth
            TestServer.envelope(root.api + "/catalog/tracks/t1", { id: "t1", title: "Song", album: "BLUE" })
            TestServer.envelope(root.api + "/catalog/tracks/t2", { id: "t2", title: "Song", album: "Blue" })
            TestServer.envelope(root.api + "/catalog/albums", [{ id: "a1", title: "Blue " }, { id: "a2", title: "Blue" }], 100)
            const other = createTemporaryObject(trackComponent, root, { trackId: "t1" })
            const exact = createTemporaryObject(trackComponent, root, { trackId: "t2", x: root.width / 2 })
            tryCompare(findChild(other, "albumLink"), "visible", true)
            tryCompare(findChild(exact, "albumLink"), "visible", true)
            compare(findChild(other, "albumLink").text, "BLUE")

            mouseClick(findChild(other, "albumLink"))
            mouseClick(findChild(exact, "albumLink"))
            tryCompare(App.router, "routeName", "album-detail")
            compare(App.router.params.id, "a2")
            compare(App.router.depth, depth + 1)
            compare(TestServer.count(root.api + "/catalog/albums"), 1)
        }

        function test_blankAlbumHasNoLink() {
            TestServer.envelope(root.api + "/catalog/tracks/t1", { id: "t1", title: "", album: "   ", duration_ms: 0 })
            const screen = createTemporaryObject(trackComponent, root, { trackId: "t1" })
            tryCompare(findChild(screen, "trackDuration"), "text", "0:00")
            compare(findChild(screen, "albumLink").visible, false)
            compare(findChild(screen, "trackTitle").text, "")
        }
    }
}
