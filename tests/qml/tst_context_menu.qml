import QtQuick
import QtQuick.Controls
import QtTest
import Calyra.App
import Calyra.Test

Item {
    id: root
    width: 900
    height: 700
    visible: true

    readonly property string api: "/api/calyra/apps/v2"

    Component {
        id: sourceComponent
        TrackListSource {}
    }
    Component {
        id: tileComponent
        TrackListTile {
            width: 600
            y: 80
        }
    }
    TrackMenuHost {
        id: host
    }
    MessageBarView {}
    Component {
        id: spyComponent
        SignalSpy {}
    }
    SignalSpy {
        id: earlierFinished
        signalName: "finished"
    }

    TestCase {
        name: "ContextMenu"
        when: windowShown

        function initTestCase() {
            TestApp.signIn()
        }

        function init() {
            TestServer.reset()
            MessageBar.dismiss()
            // A popup still closing is modal: it would take the next click.
            tryCompare(findChild(host, "addToPlaylistSheet"), "visible", false)
            tryCompare(findChild(host, "playlistNameDialog"), "visible", false)
            tryCompare(findChild(host, "trackMenu"), "visible", false)
        }

        // A row for `track`, whose menu is open.
        function openMenuFor(track, favorites) {
            TestServer.envelope(root.api + "/catalog/tracks", [track])
            TestServer.envelope(root.api + "/library/favorites", favorites)
            const source = createTemporaryObject(sourceComponent, root)
            tryCompare(source, "ready", true)
            const row = createTemporaryObject(tileComponent, root, {
                trackList: source.model, row: 0, trackId: track.id, title: track.title || "", screen: root
            })
            mouseClick(row, 60, 20, Qt.RightButton)
            const menu = findChild(host, "trackMenu")
            tryCompare(menu, "opened", true)
            return menu
        }

        function closeMenu(menu) {
            menu.close()
            tryVerify(function() { return TrackMenus.current === null })
        }

        // A right button held a moment, as a hand does, opens the menu under the pointer; its
        // release there chooses nothing.
        function test_rightButtonReleaseChoosesNothing() {
            const track = { id: "t1", title: "Nuit" }
            TestServer.envelope(root.api + "/catalog/tracks", [track])
            TestServer.envelope(root.api + "/library/favorites", [])
            const source = createTemporaryObject(sourceComponent, root)
            tryCompare(source, "ready", true)
            const row = createTemporaryObject(tileComponent, root, {
                trackList: source.model, row: 0, trackId: track.id, title: track.title, screen: root
            })
            const tapped = createTemporaryObject(spyComponent, root, { target: row, signalName: "tapped" })
            const menu = findChild(host, "trackMenu")
            mousePress(row, 60, 20, Qt.RightButton)
            wait(300)
            mouseRelease(row, 60, 20, Qt.RightButton)
            tryCompare(menu, "opened", true)
            wait(50)
            verify(menu.opened)
            compare(tapped.count, 0)
            closeMenu(menu)
        }

        function test_entries_data() {
            return [
                { tag: "favourite with album", track: { id: "t1", title: "Song", album: "Blue" }, favorites: [{ id: "t1" }],
                  favorite: "Retirer des favoris", album: "Voir l'album « Blue »" },
                { tag: "blank album", track: { id: "t1", title: "Song", album: "  " }, favorites: [],
                  favorite: "Ajouter aux favoris", album: "" }
            ]
        }

        function test_entries(data) {
            const menu = openMenuFor(data.track, data.favorites)
            compare(menu.itemAt(0).text, "Lire maintenant")
            tryCompare(menu.itemAt(1), "enabled", true)
            compare(menu.itemAt(1).text, data.favorite)
            compare(menu.itemAt(2).text, "Ajouter à une playlist")
            compare(menu.itemAt(3).text, "Voir la piste")
            compare(menu.itemAt(4).visible, data.album.length > 0)
            if (data.album.length > 0)
                compare(menu.itemAt(4).text, data.album)
            closeMenu(menu)
        }

        function test_trackPageOpensFromTheMenu() {
            const menu = openMenuFor({ id: "t 7", title: "Song" }, [])
            mouseClick(menu.itemAt(3))
            tryCompare(App.router, "routeName", "track-detail")
            compare(App.router.params.id, "t 7")
            tryVerify(function() { return TrackMenus.current === null })
        }

        function test_aNewMenuEndsTheOneStillFetchingPlaylists() {
            const playlists = root.api + "/playlists"
            TestServer.envelope(playlists, [{ id: "p1", name: "Un", track_count: 1 }], 2000)
            const menu = openMenuFor({ id: "t1", title: "Song" }, [])
            const earlier = TrackMenus.current
            earlierFinished.target = earlier
            earlierFinished.clear()
            mouseClick(menu.itemAt(2))
            tryCompare(earlier, "phase", TrackContextMenu.Waiting)
            tryCompare(menu, "visible", false)

            openMenuFor({ id: "t2", title: "Other" }, [])
            const later = TrackMenus.current
            verify(later !== earlier)
            compare(earlierFinished.count, 1)

            // The answer the earlier menu waited for opens the later one's sheet, and only that.
            mouseClick(menu.itemAt(2))
            const sheet = findChild(host, "addToPlaylistSheet")
            tryCompare(sheet, "opened", true)
            compare(sheet.menu, later)
            tryCompare(later, "phase", TrackContextMenu.Sheet)
            verify(findChild(sheet.contentItem, "playlistRow") !== null)
            compare(earlierFinished.count, 1)
            sheet.close()
            tryVerify(function() { return TrackMenus.current === null })
        }

        function test_firstPlaylistIsCreatedFromTheMenu() {
            const playlists = root.api + "/playlists"
            TestServer.envelope(playlists, [])
            const menu = openMenuFor({ id: "t1", title: "Song" }, [])
            mouseClick(menu.itemAt(2))

            const sheet = findChild(host, "addToPlaylistSheet")
            tryCompare(sheet, "opened", true)
            compare(findChild(sheet.contentItem, "playlistRow"), null)
            // The same path answers the creation from now on.
            TestServer.envelope(playlists, { id: "p9", name: "Road trip", track_count: 0 })
            TestServer.envelope(playlists + "/p9/tracks", true)
            mouseClick(findChild(sheet.contentItem, "newPlaylistRow"))

            const dialog = findChild(host, "playlistNameDialog")
            tryCompare(dialog, "opened", true)
            const field = findChild(dialog.contentItem, "playlistNameField")
            tryCompare(field, "activeFocus", true)
            for (const c of "Road trip")
                keyClick(c)
            keyClick(Qt.Key_Return)

            tryVerify(function() { return TestServer.count(playlists + "/p9/tracks") === 1 })
            const created = TestServer.requests(playlists).filter(function(r) { return r.method === "POST" })
            compare(created.length, 1)
            tryCompare(MessageBar, "text", "Ajouté à la playlist.")
            verify(MessageBar.shown)
            tryVerify(function() { return TrackMenus.current === null })
        }
    }
}
