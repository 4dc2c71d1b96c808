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
    readonly property string playlists: api + "/playlists"
    readonly property string detail: playlists + "/p1"

    Component {
        id: libraryComponent
        LibraryScreen {
            anchors.fill: parent
        }
    }
    Component {
        id: playlistComponent
        PlaylistDetailScreen {
            anchors.fill: parent
            playlistId: "p1"
        }
    }
    Component {
        id: shellComponent
        AppShell {
            anchors.fill: parent
        }
    }
    Component {
        id: catalogueComponent
        TrackListSource {}
    }
    TrackMenuHost {
        id: menuHost
    }
    MessageBarView {}

    TestCase {
        name: "Library"
        when: windowShown

        function initTestCase() {
            TestApp.signIn()
            tryCompare(App.router, "requireLogin", false)
        }

        function cleanup() {
            // Nothing here starts playback; a player left playing would change later cases.
            verify(!TransportControls.playing)
        }

        function init() {
            TestServer.reset()
            MessageBar.dismiss()
            App.router.go("/library")
        }

        function track(i) {
            return { id: "t" + i, title: "Titre " + i, artist: "Artiste " + i, duration_ms: 180000 }
        }

        function tracks(ids) {
            return ids.map(function(i) { return track(i) })
        }

        function requestsOf(path, method) {
            return TestServer.requests(path).filter(function(r) { return r.method === method })
        }

        function openLibrary(playlistList, favorites) {
            TestServer.envelope(root.playlists, playlistList)
            TestServer.envelope(root.api + "/library/favorites", favorites || [])
            const screen = createTemporaryObject(libraryComponent, root)
            verify(screen)
            return screen
        }

        function showPlaylistsTab(screen) {
            mouseClick(findChild(screen, "playlistsTab"))
            const page = findChild(screen, "playlistsPage")
            tryCompare(findChild(page, "readyContent"), "visible", true)
            return page
        }

        // The detail page of p1, pushed over the library.
        function openPlaylist(playlist) {
            TestServer.envelope(root.detail, playlist)
            App.router.push("/library/playlist/p1")
            compare(App.router.depth, 2)
            const screen = createTemporaryObject(playlistComponent, root)
            verify(screen)
            tryCompare(findChild(screen, "readyContent"), "visible", true)
            return screen
        }

        function playlist(trackIds, trackCount) {
            return { id: "p1", name: "Ma playlist", track_count: trackCount === undefined ? trackIds.length : trackCount,
                     tracks: tracks(trackIds) }
        }

        function flowsOf(screen) {
            const flows = findChild(screen, "playlistFlows") || findChild(screen, "libraryFlows")
            verify(flows)
            return flows
        }

        function openDialog(screen, button, name) {
            mouseClick(findChild(screen, button))
            const dialog = findChild(screen, name)
            tryCompare(dialog, "opened", true)
            return dialog
        }

        function closeDialog(dialog) {
            tryCompare(dialog, "visible", false)
        }

        function test_favouritesOpenFirstAndTheEmptyListSaysSo() {
            const screen = openLibrary([], [])
            compare(findChild(screen, "libraryTabs").currentIndex, 0)
            const page = findChild(screen, "favoritesPage")
            tryCompare(findChild(page, "noFavorites"), "visible", true)
            compare(findChild(page, "favoritesList").visible, false)
        }

        // The favourites follow a toggle from a row's menu before the server has answered.
        function test_favouriteRemovedFromTheMenuLeavesAtOnce() {
            const screen = openLibrary([], tracks([1, 2]))
            const list = findChild(screen, "favoritesList")
            tryCompare(list, "count", 2)
            TestServer.envelope(root.api + "/library/favorites/toggle", true, 1500)
            // Opened the way a right click opens it; the click itself is the tile's to test.
            const tile = list.itemAtIndex(0).children[0]
            tile.openMenuAt(tile.mapToItem(null, 200, 20))
            const menu = findChild(menuHost, "trackMenu")
            tryCompare(menu, "opened", true)
            tryCompare(menu.itemAt(1), "enabled", true)
            compare(menu.itemAt(1).text, "Retirer des favoris")
            mouseClick(menu.itemAt(1))
            tryCompare(list, "count", 1)
            compare(TrackMenus.current.phase, TrackContextMenu.Waiting)
            tryVerify(function() { return TrackMenus.current === null }, 5000)
            compare(list.count, 1)
        }

        function test_noPlaylistsShowsNoCreateButton() {
            const screen = openLibrary([])
            const page = showPlaylistsTab(screen)
            tryCompare(findChild(page, "noPlaylists"), "visible", true)
            compare(findChild(page, "noPlaylists").text, "Aucune playlist pour l'instant.")
            compare(findChild(page, "createPlaylistButton").visible, false)
        }

        function test_playlistRowCountsTheServersCount_data() {
            return [
                { tag: "0", count: 0, text: "0 piste" },
                { tag: "1 with 3 tracks", count: 1, text: "1 piste" },
                { tag: "2", count: 2, text: "2 pistes" }
            ]
        }

        function test_playlistRowCountsTheServersCount(data) {
            const screen = openLibrary([{ id: "p1", name: "Un", track_count: data.count, tracks: tracks([1, 2, 3]) }])
            const page = showPlaylistsTab(screen)
            const list = findChild(page, "playlistsList")
            tryCompare(list, "count", 1)
            compare(findChild(list.itemAtIndex(0), "playlistCount").text, data.text)
        }

        function test_playlistRowOpensItsPage() {
            const screen = openLibrary([{ id: "p 1", name: "Un", track_count: 0 }])
            const list = findChild(showPlaylistsTab(screen), "playlistsList")
            tryCompare(list, "count", 1)
            mouseClick(list.itemAtIndex(0))
            compare(App.router.routeName, "playlist-detail")
            compare(App.router.params.id, "p 1")
        }

        function test_createThenOpen_data() {
            return [
                { tag: "trimmed", typed: "  Road trip ", sent: "Road trip", answer: 200 },
                { tag: "blank", typed: "   ", sent: "", answer: 200 },
                { tag: "refused", typed: "Road trip", sent: "Road trip", answer: 500 }
            ]
        }

        function test_createThenOpen(data) {
            const screen = openLibrary([{ id: "p1", name: "Un", track_count: 0 }])
            const page = showPlaylistsTab(screen)
            const create = findChild(page, "createPlaylistButton")
            tryCompare(create, "visible", true)
            if (data.answer === 200)
                TestServer.envelope(root.playlists, { id: "p9", name: data.sent, track_count: 0 })
            else
                TestServer.status(root.playlists, data.answer)

            const dialog = openDialog(screen, "createPlaylistButton", "playlistNameDialog")
            compare(dialog.title, "Nouvelle playlist")
            tryCompare(findChild(dialog.contentItem, "playlistNameField"), "activeFocus", true)
            for (const c of data.typed)
                keyClick(c)
            mouseClick(findChild(dialog.footer, "createButton"))
            closeDialog(dialog)
            tryCompare(flowsOf(screen), "busy", false)

            const posts = requestsOf(root.playlists, "POST")
            if (data.sent === "") {
                compare(posts.length, 0)
                compare(App.router.location, "/library")
                return
            }
            tryCompare(flowsOf(screen), "busy", false)
            compare(posts.length, 1)
            compare(posts[0].body.name, data.sent)
            if (data.answer === 200) {
                compare(App.router.routeName, "playlist-detail")
                compare(App.router.params.id, "p9")
                verify(!MessageBar.shown)
            } else {
                compare(App.router.location, "/library")
                tryCompare(MessageBar, "text", "Impossible de créer la playlist.")
                verify(MessageBar.shown)
            }
        }

        function test_detailCountsTheLoadedTracks_data() {
            return [
                { tag: "count 1, 3 tracks", ids: [1, 2, 3], count: 1, text: "3 pistes" },
                { tag: "count 4, 1 track", ids: [1], count: 4, text: "1 piste" },
                { tag: "empty", ids: [], count: 2, text: "0 piste" }
            ]
        }

        function test_detailCountsTheLoadedTracks(data) {
            const screen = openPlaylist(playlist(data.ids, data.count))
            compare(findChild(screen, "playlistName").text, "Ma playlist")
            compare(findChild(screen, "trackCount").text, data.text)
            const empty = data.ids.length === 0
            compare(findChild(screen, "emptyPlaylist").visible, empty)
            compare(findChild(screen, "playButton").enabled, !empty)
            compare(findChild(screen, "addTracksButton").enabled, true)
            compare(findChild(screen, "playlistTracks").count, data.ids.length)
            if (!empty)
                verify(findChild(findChild(screen, "playlistTracks").itemAtIndex(0), "removeButton").visible)
        }

        function test_renameTrimsAndSendsNothingBlank_data() {
            return [
                { tag: "blank by button", typed: "   ", enter: false, sent: "" },
                { tag: "blank by Enter", typed: "   ", enter: true, sent: "" },
                { tag: "trimmed by Enter", typed: " Nouveau ", enter: true, sent: "Nouveau" }
            ]
        }

        function test_renameTrimsAndSendsNothingBlank(data) {
            const screen = openPlaylist(playlist([1]))
            const dialog = openDialog(screen, "renameButton", "renamePlaylistDialog")
            compare(dialog.title, "Renommer la playlist")
            const field = findChild(dialog.contentItem, "playlistNameField")
            compare(field.text, "Ma playlist")
            tryCompare(field, "activeFocus", true)
            field.selectAll()
            keyClick(Qt.Key_Delete)
            for (const c of data.typed)
                keyClick(c)
            if (data.enter)
                keyClick(Qt.Key_Return)
            else
                mouseClick(findChild(dialog.footer, "saveButton"))
            closeDialog(dialog)
            tryCompare(flowsOf(screen), "busy", false)
            const patches = requestsOf(root.detail, "PATCH")
            compare(patches.length, data.sent === "" ? 0 : 1)
            if (data.sent !== "")
                compare(patches[0].body.name, data.sent)
        }

        function test_renameWaitsForTheLoad() {
            TestServer.envelope(root.detail, playlist([1]), 800)
            const screen = createTemporaryObject(playlistComponent, root)
            const flows = flowsOf(screen)
            mouseClick(findChild(screen, "renameButton"))
            compare(flows.dialog, PlaylistFlows.None)
            tryCompare(findChild(screen, "readyContent"), "visible", true)
            const dialog = openDialog(screen, "renameButton", "renamePlaylistDialog")
            dialog.close()
            closeDialog(dialog)
            compare(flows.dialog, PlaylistFlows.None)
        }

        function test_deleteClosesOnlyAfterTheServerAgreed_data() {
            return [
                { tag: "cancelled", button: "cancelButton", answer: 0, depth: 2, message: "" },
                { tag: "refused", button: "confirmButton", answer: 403, depth: 2,
                  message: "Impossible de supprimer la playlist." },
                { tag: "accepted", button: "confirmButton", answer: 200, depth: 1, message: "" }
            ]
        }

        function test_deleteClosesOnlyAfterTheServerAgreed(data) {
            const screen = openPlaylist(playlist([1]))
            if (data.answer === 200)
                TestServer.envelope(root.detail, true, 400)
            else if (data.answer > 0)
                TestServer.status(root.detail, data.answer, 400)
            const dialog = openDialog(screen, "deleteButton", "deletePlaylistDialog")
            compare(dialog.title, "Supprimer cette playlist ?")
            mouseClick(findChild(dialog.footer, data.button))
            closeDialog(dialog)
            // Nothing moves before the answer is in.
            compare(App.router.depth, 2)
            const flows = flowsOf(screen)
            tryCompare(flows, "busy", false)
            compare(requestsOf(root.detail, "DELETE").length, data.answer > 0 ? 1 : 0)
            compare(App.router.depth, data.depth)
            compare(MessageBar.shown, data.message !== "")
            if (data.message !== "")
                compare(MessageBar.text, data.message)
        }

        // Opens the picker over a catalogue of t1…t4 for a playlist holding t2.
        function openPicker(screen) {
            TestServer.envelope(root.api + "/catalog/tracks", tracks([1, 2, 3, 4]))
            mouseClick(findChild(screen, "addTracksButton"))
            const dialog = findChild(screen, "addTracksDialog")
            tryCompare(dialog, "opened", true)
            return dialog
        }

        function pickerRow(dialog, trackId) {
            const list = findChild(dialog.contentItem, "pickerList")
            for (let i = 0; i < list.count; ++i) {
                const row = list.itemAtIndex(i)
                if (row.title === "Titre " + trackId.substring(1))
                    return row
            }
            return null
        }

        function test_pickerAddsTheTickedTracksInTickingOrder_data() {
            return [
                { tag: "ticked then Annuler", ticks: ["t4", "t1"], ticked: ["t4", "t1"], button: "cancelButton", sent: [] },
                { tag: "nothing ticked", ticks: [], ticked: [], button: "addButton", sent: [] },
                { tag: "ticking order", ticks: ["t4", "t1", "t3", "t1", "t1"], ticked: ["t4", "t3", "t1"],
                  button: "addButton", sent: ["t4", "t3", "t1"] }
            ]
        }

        function test_pickerAddsTheTickedTracksInTickingOrder(data) {
            const screen = openPlaylist(playlist([2]))
            const dialog = openPicker(screen)
            const list = findChild(dialog.contentItem, "pickerList")
            compare(list.count, 3)
            verify(pickerRow(dialog, "t2") === null)
            TestServer.envelope(root.detail + "/tracks", true)
            for (const id of data.ticks)
                mouseClick(pickerRow(dialog, id))
            // Each box shows at once whether its track is among the ticked ones.
            for (const id of ["t1", "t3", "t4"])
                compare(findChild(pickerRow(dialog, id), "pickerBox").checked, data.ticked.indexOf(id) >= 0, id)
            mouseClick(findChild(dialog.footer, data.button))
            closeDialog(dialog)
            tryCompare(flowsOf(screen), "busy", false)
            const posts = requestsOf(root.detail + "/tracks", "POST")
            compare(posts.length, data.sent.length > 0 ? 1 : 0)
            if (data.sent.length > 0)
                compare(posts[0].body.track_ids, data.sent)
        }

        function test_pickerWithEverythingPresent() {
            const screen = openPlaylist(playlist([1, 2, 3, 4]))
            const dialog = openPicker(screen)
            compare(dialog.title, "Ajouter des titres")
            const note = findChild(dialog.contentItem, "allPresent")
            verify(note.visible)
            compare(note.text, "Tous les titres sont déjà dans la playlist.")
            compare(findChild(dialog.contentItem, "pickerList").visible, false)
            mouseClick(findChild(dialog.footer, "addButton"))
            closeDialog(dialog)
            compare(TestServer.count(root.detail + "/tracks"), 0)
        }

        function test_pickerDoesNotOpenWithoutTheCatalogue() {
            const screen = openPlaylist(playlist([1]))
            TestServer.status(root.api + "/catalog/tracks", 404)
            // Held here too, so its failure can be waited for.
            const catalogue = createTemporaryObject(catalogueComponent, root)
            mouseClick(findChild(screen, "addTracksButton"))
            tryCompare(catalogue, "failed", true)
            compare(flowsOf(screen).dialog, PlaylistFlows.None)
            compare(findChild(screen, "addTracksDialog").visible, false)
            verify(!MessageBar.shown)
        }

        function test_failuresAreReported_data() {
            return [
                { tag: "add", path: "/tracks", message: "Impossible d'ajouter les titres." },
                { tag: "remove", path: "/tracks/t1", message: "Impossible de retirer la piste." },
                { tag: "rename", path: "", message: "Impossible de renommer la playlist." }
            ]
        }

        function test_failuresAreReported(data) {
            const screen = openPlaylist(playlist([1]))
            TestServer.status(root.detail + data.path, 403)
            if (data.tag === "add") {
                const dialog = openPicker(screen)
                mouseClick(pickerRow(dialog, "t2"))
                mouseClick(findChild(dialog.footer, "addButton"))
            } else if (data.tag === "remove") {
                const row = findChild(screen, "playlistTracks").itemAtIndex(0)
                mouseClick(findChild(row, "removeButton"))
            } else {
                const dialog = openDialog(screen, "renameButton", "renamePlaylistDialog")
                tryCompare(findChild(dialog.contentItem, "playlistNameField"), "activeFocus", true)
                keyClick("x")
                keyClick(Qt.Key_Return)
            }
            tryCompare(MessageBar, "text", data.message)
            verify(MessageBar.shown)
            compare(findChild(screen, "playlistTracks").count, 1)
        }

        // In the shell: a page covered by another is no longer shown, and its answer is silent.
        function test_coveredPageStaysSilent() {
            TestServer.envelope(root.detail, playlist([1]))
            TestServer.status(root.detail + "/tracks/t1", 403, 500)
            App.router.go("/library/playlist/p1")
            const shell = createTemporaryObject(shellComponent, root)
            tryVerify(function() {
                const list = findChild(shell, "playlistTracks")
                return list !== null && list.count === 1 && list.visible
            })
            const screen = findChild(shell, "playlistDetailScreen")
            const flows = findChild(screen, "playlistFlows")
            compare(flows.shown, true)
            mouseClick(findChild(findChild(screen, "playlistTracks").itemAtIndex(0), "removeButton"))
            tryCompare(flows, "busy", true)
            App.router.push("/catalog/t1")
            tryCompare(flows, "shown", false)
            tryCompare(flows, "busy", false)
            verify(!MessageBar.shown)
        }

        // The answer comes after the page was covered: the request completes, silently.
        function test_noMessageOnceTheScreenIsLeft() {
            const screen = openPlaylist(playlist([1]))
            TestServer.status(root.detail + "/tracks/t1", 403, 500)
            const row = findChild(screen, "playlistTracks").itemAtIndex(0)
            mouseClick(findChild(row, "removeButton"))
            const flows = flowsOf(screen)
            tryCompare(flows, "busy", true)
            screen.shown = false
            tryCompare(flows, "busy", false)
            compare(TestServer.count(root.detail + "/tracks/t1"), 1)
            verify(!MessageBar.shown)
        }
    }
}
