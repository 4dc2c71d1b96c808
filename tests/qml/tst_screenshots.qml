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
    property var sizes: [Qt.size(1100, 720), Qt.size(700, 900)]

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
        TestCast.reset()
        TestServer.reset()
        TestApp.loadQueue([])
        App.themeMode.mode = "dark"
    }

    readonly property string api: "/api/calyra/apps/v2"
    readonly property var coverColours: ["#c0504d", "#4f81bd", "#9bbb59", "#8064a2", "#f79646", "#4bacc6"]

    // Covers c1.png … c6.png, one colour each.
    function serveCovers() {
        for (let i = 0; i < coverColours.length; ++i)
            TestServer.picture(api + "/covers/c" + (i + 1) + ".png", 240, 240, coverColours[i])
    }

    function coverOf(i) {
        return "c" + (i % coverColours.length + 1) + ".png"
    }

    function artworksIn(item, found) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (!child.visible)
                continue
            if (child.address !== undefined && child.loaded !== undefined && child.address !== "")
                found.push(child)
            artworksIn(child, found)
        }
        return found
    }

    // At least `least` covers on screen, every one of them shown in full.
    function coversShown(window, least) {
        const artworks = artworksIn(window.contentItem, [])
        return artworks.length >= least
                && artworks.every(artwork => artwork.loaded && findChild(artwork, "picture").opacity === 1)
    }

    function serveCatalogue() {
        serveCovers()
        const tracks = []
        for (let i = 1; i <= 12; ++i)
            tracks.push({ id: "t" + i, title: "Morceau " + i, artist: "Artiste " + (i % 4 + 1),
                          album: "Album " + (i % 3 + 1), duration_ms: 150000 + i * 7000, cover_file: coverOf(i) })
        TestServer.envelope(api + "/catalog/tracks", tracks)
        const albums = []
        for (let i = 1; i <= 6; ++i)
            albums.push({ id: "a" + i, title: "Album " + i, artist: "Artiste " + i, cover_file: coverOf(i - 1) })
        TestServer.envelope(api + "/catalog/albums", albums)
        return tracks
    }

    // `ready`, when given, tells from the window when the screen has its content; `act`, when
    // given, is what the user does on the screen first.
    function shoot(name, prepare, ready, act) {
        // Skipping in initTestCase does not keep the other cases from running.
        if (TestApp.screenshotDir === "")
            skip("CALYRA_SCREENSHOT_DIR is not set")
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
                if (act)
                    act(window)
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
        // Requests left hanging hold the client's connections until they time out during a later
        // case, whose own requests then time out waiting for one and sign it out. Closed now, they
        // are sent again and answered at once.
        TestServer.reset()
        TestServer.dropConnections()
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

    // The track list and the mini player, every cover shown.
    function test_explorer() {
        shoot("explorer", () => {
            TestApp.signIn()
            serveCatalogue()
            TestApp.loadQueue(["Morceau 1"], coverOf(1))
            App.router.go("/catalog")
        }, window => {
            const list = findChild(window.contentItem, "trackList")
            const mini = findChild(window.contentItem, "miniArtwork")
            return list && list.count > 0 && mini && mini.loaded && coversShown(window, 4)
        })
    }

    function test_albumGrid() {
        shoot("albums", () => {
            TestApp.signIn()
            serveCatalogue()
            App.router.go("/catalog")
        }, window => {
            // Settled: the albums page's left edge is the pages' own.
            const pages = findChild(window.contentItem, "explorerPages")
            return pages && pages.currentIndex === 1 && Math.abs(pages.currentItem.mapToItem(pages, 0, 0).x) < 0.5
                   && findChild(window.contentItem, "albumGrid").count > 0 && coversShown(window, 4)
        }, window => {
            tryVerify(() => findChild(window.contentItem, "albumsTab") !== null)
            mouseClick(findChild(window.contentItem, "albumsTab"))
        })
    }

    function test_albumPage() {
        shoot("album", () => {
            TestApp.signIn()
            const tracks = serveCatalogue().slice(0, 5)
            for (const track of tracks)
                track.cover_file = coverOf(2)
            TestServer.envelope(api + "/catalog/albums/a3", {
                id: "a3", title: "Album 3", artist: "Artiste 3", cover_file: coverOf(2),
                track_count: tracks.length, duration_ms: 900000, tracks: tracks
            })
            TestApp.loadQueue(["Morceau 2"], coverOf(2))
            App.router.go("/catalog/album/a3")
        }, window => {
            const artwork = findChild(window.contentItem, "albumArtwork")
            const mini = findChild(window.contentItem, "miniArtwork")
            return artwork && artwork.loaded && mini && mini.loaded && coversShown(window, 4)
        })
    }

    // The featured track, the latest additions and the albums, every cover shown.
    function test_home() {
        shoot("home", () => {
            TestApp.signIn()
            serveCatalogue()
            TestApp.loadQueue(["Morceau 1"], coverOf(1))
            App.router.go("/home")
        }, window => findChild(window.contentItem, "homeContent") !== null
                     && findChild(window.contentItem, "featuredArtwork") !== null && coversShown(window, 12))
    }

    function test_tessel() {
        shoot("tessel", () => {
            TestApp.signIn()
            App.router.go("/tessel")
        }, window => findChild(window.contentItem, "tesselScreen") !== null)
    }

    Component {
        id: searchInputComponent
        SearchInput {}
    }

    // Results with their covers, the typed text in the app bar's field.
    function test_search() {
        shoot("search", () => {
            TestApp.signIn()
            const tracks = serveCatalogue()
            TestServer.envelope(api + "/catalog/search", tracks.slice(0, 8))
            App.router.go("/search")
        }, window => {
            const list = findChild(window.contentItem, "resultList")
            return list && list.count > 0 && list.visible && coversShown(window, 4)
        }, window => {
            // Key events would go to the test's own window, not this one.
            findChild(window.contentItem, "searchField").text = "morceau"
        })
        createTemporaryObject(searchInputComponent, testCase).clear()
    }

    // Signed in, after a check that found a newer build: the top of the page, then its end.
    function test_settings() {
        const prepare = () => {
            TestApp.signIn()
            TestApp.useUpdateStore(true)
            TestServer.json("/api/v1/apps/calyra/updates", { data: {
                available: true, version: "0.2.0",
                releaseNotes: "Lecture sans coupure entre les pistes et corrections diverses.",
                artifact: { url: "/files/Calyra-0.2.0.exe", sha256: "abc" } } })
            App.router.go("/settings")
        }
        const checked = window => {
            const status = findChild(window.contentItem, "updateStatus")
            return status !== null && status.visible
        }
        const check = window => {
            tryVerify(() => findChild(window.contentItem, "checkUpdateButton") !== null)
            mouseClick(findChild(window.contentItem, "checkUpdateButton"))
        }
        try {
            shoot("settings", prepare, checked, check)
            shoot("settings-end", prepare, window => {
                if (!checked(window))
                    return false
                const list = findChild(window.contentItem, "settingsList")
                list.contentY = Math.max(0, list.contentHeight - list.height)
                return true
            }, check)
        } finally {
            TestApp.useUpdateStore(false)
        }
    }

    function servePlaylists() {
        serveCovers()
        TestServer.envelope(api + "/playlists", [
            { id: "p1", name: "Route de nuit", track_count: 1, cover_file: coverOf(1) },
            { id: "p2", name: "Une playlist au nom bien trop long pour tenir sur une seule ligne de la liste",
              track_count: 12, cover_file: coverOf(3) },
            { id: "p3", name: "Vide", track_count: 0 }
        ])
    }

    // The favourites tab, then the playlists tab.
    function test_library() {
        const prepare = () => {
            TestApp.signIn()
            const tracks = serveCatalogue().slice(0, 6)
            TestServer.envelope(api + "/library/favorites", tracks)
            servePlaylists()
            App.router.go("/library")
        }
        shoot("library-favorites", prepare, window => {
            const list = findChild(window.contentItem, "favoritesList")
            return list && list.count > 0 && coversShown(window, 4)
        })
        shoot("library-playlists", prepare, window => {
            const list = findChild(window.contentItem, "playlistsList")
            return list && list.count === 3 && list.visible && coversShown(window, 2)
        }, window => {
            tryVerify(() => findChild(window.contentItem, "playlistsTab") !== null)
            mouseClick(findChild(window.contentItem, "playlistsTab"))
        })
    }

    // A playlist page, then its track picker.
    function test_playlist() {
        const prepare = () => {
            TestApp.signIn()
            const tracks = serveCatalogue()
            TestServer.envelope(api + "/playlists/p1", {
                id: "p1", name: "Route de nuit", track_count: 1, cover_file: coverOf(1), tracks: tracks.slice(0, 4)
            })
            App.router.go("/library/playlist/p1")
        }
        shoot("playlist", prepare, window => {
            const list = findChild(window.contentItem, "playlistTracks")
            return list && list.count === 4 && coversShown(window, 4)
        })
        // The dialog is no visual child of the window: it is found from its screen.
        const pickerOf = window => findChild(findChild(window.contentItem, "playlistDetailScreen"), "addTracksDialog")
        shoot("playlist-picker", prepare, window => {
            const dialog = pickerOf(window)
            const list = findChild(dialog.contentItem, "pickerList")
            // The ticks drawn in full: the boxes' own animations have ended.
            const settled = index => {
                const box = findChild(list.itemAtIndex(index), "pickerBox")
                return box.checked && box.indicator.scale === 1
                       && Array.from(box.indicator.children).every(part => part.scale === 0 || part.scale === 1)
            }
            return dialog.opened && list.count === 8 && settled(1) && settled(3)
        }, window => {
            tryVerify(() => {
                const list = findChild(window.contentItem, "playlistTracks")
                return list && list.count === 4
            })
            const dialog = pickerOf(window)
            mouseClick(findChild(window.contentItem, "addTracksButton"))
            tryVerify(() => dialog.opened)
            const list = findChild(dialog.contentItem, "pickerList")
            mouseClick(list.itemAtIndex(1))
            mouseClick(list.itemAtIndex(3))
        })
    }

    // The cast sheet over the window: connected and casting, then searching with two devices found.
    Component {
        id: castSheetComponent
        CastSheet {}
    }

    function test_castSheet() {
        if (TestApp.screenshotDir === "")
            skip("CALYRA_SCREENSHOT_DIR is not set")
        const layouts = [
            { name: "cast-sheet-casting", prepare: () => {
                TestCast.reset("Salon")
                TestApp.loadQueue(["Aube", "Brume"])
                TestCast.connectTo("Salon")
                TestCast.report("playing")
                TestCast.reportPosition(60000, 240000)
            } },
            { name: "cast-sheet-devices", prepare: () => {
                TestCast.reset("Salon")
                Casting.startDiscovery()
                TestCast.announce(["Salon", "Chambre d’amis"])
            } }
        ]
        for (const layout of layouts) {
            for (const mode of ["dark", "light"]) {
                for (const size of testCase.sizes) {
                    App.themeMode.mode = mode
                    layout.prepare()
                    const window = createTemporaryObject(windowComponent, testCase,
                                                         { width: size.width, height: size.height, visible: true })
                    waitForRendering(window.contentItem, 5000)
                    const sheet = castSheetComponent.createObject(window.contentItem)
                    sheet.open()
                    tryCompare(sheet, "opened", true)
                    // Stopped for the picture: a running spinner never settles.
                    Casting.stopDiscovery()
                    waitForRendering(window.contentItem, 5000)
                    const path = TestApp.screenshotDir + "/" + layout.name + "-" + mode + "-" + size.width + "x"
                                 + size.height + ".png"
                    // The whole window: the sheet lives in its overlay.
                    grabImage(window.contentItem).save(path)
                    sheet.destroy()
                    window.destroy()
                }
            }
        }
        TestCast.reset()
    }

    // The full player: empty, playing with time-coded lyrics beside it (the side panel needs a
    // body of 860, so a wider window shows it too), and on a narrow window with the lyrics dialog.
    function preparePlayer() {
        TestApp.signIn()
        serveCovers()
        let text = "[ar:Quelqu’un]\n"
        const words = ["Le matin se lève sur la ville", "Les rues encore pleines de brume", "On marche sans savoir où",
                       "La lumière tombe des toits", "Et le jour commence enfin", "Un café fume à la fenêtre",
                       "Les oiseaux reprennent leur chant", "Tout recommence, tout est neuf", "On garde la nuit en poche",
                       "Pour la relire plus tard"]
        for (let i = 0; i < words.length; ++i)
            text += "[00:" + String(5 + i * 5).padStart(2, "0") + ".00]" + words[i] + "\n"
        TestServer.envelope(api + "/catalog/tracks/aube/lyrics", { lyrics: text, synced: true })
        TestApp.loadQueue(["Aube", "Brume", "Cendre", "Aube", "Dune"], coverOf(1))
        TransportControls.seek(26000)
        App.router.go("/player")
    }

    function playerShown(window) {
        const screen = findChild(window.contentItem, "fullPlayerScreen")
        return screen && coversShown(window, 1) && TransportControls.positionMs === 26000
    }

    function showLyricsTab(window) {
        const tab = findChild(window.contentItem, "lyricsTab")
        if (tab)
            mouseClick(tab)
    }

    // The fifth line lit, its restyling over.
    function lineLit(synced) {
        const line = synced && synced.visible && synced.activeIndex === 4 && synced.itemAtIndex(4)
        return line && line.opacity === 1 && Qt.colorEqual(line.color, App.theme.primary)
    }

    function lyricsShown(window) {
        return !findChild(window.contentItem, "sidePanel") || lineLit(findChild(window.contentItem, "syncedLyrics"))
    }

    function test_player() {
        shoot("player-empty", () => {
            TestApp.signIn()
            App.router.go("/player")
        }, window => {
            const empty = findChild(window.contentItem, "emptyPlayer")
            return empty && empty.visible
        })
        shoot("player-playing", preparePlayer, window => playerShown(window) && lyricsShown(window), showLyricsTab)
        const dialogOf = window => findChild(findChild(window.contentItem, "fullPlayerScreen"), "lyricsDialog")
        shoot("player-lyrics-dialog", preparePlayer, window => {
            const button = findChild(window.contentItem, "lyricsButton")
            if (!button.visible)
                return playerShown(window)
            const dialog = dialogOf(window)
            return dialog && dialog.opened && lineLit(findChild(dialog.contentItem, "syncedLyrics"))
        }, window => {
            tryVerify(() => playerShown(window))
            const button = findChild(window.contentItem, "lyricsButton")
            if (button.visible)
                mouseClick(button)
        })
        const sizes = testCase.sizes
        testCase.sizes = [Qt.size(1400, 860)]
        shoot("player-wide", preparePlayer, window => playerShown(window) && lyricsShown(window), showLyricsTab)
        testCase.sizes = sizes
    }

    // The same track on a receiver: the players name it, shuffle and repeat are off.
    function prepareCasting() {
        preparePlayer()
        TestCast.reset()
        TestCast.connectTo("Salon")
        TestCast.report("playing")
        TestCast.reportPosition(26000, 100000)
    }

    function test_playerCasting() {
        shoot("player-casting", prepareCasting, window => {
            const label = findChild(window.contentItem, "castingLabel")
            return label && label.visible && playerShown(window) && lyricsShown(window)
        }, showLyricsTab)
        shoot("mini-player-casting", () => {
            prepareCasting()
            serveCatalogue()
            App.router.go("/catalog")
        }, window => {
            const list = findChild(window.contentItem, "trackList")
            const mini = findChild(window.contentItem, "miniArtwork")
            const line = findChild(window.contentItem, "miniArtist")
            return list && list.count > 0 && mini && mini.loaded && line && line.text === "Cast → Salon"
                    && coversShown(window, 4)
        })
    }
}
