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
        id: tracksComponent
        TrackListSource {}
    }
    Component {
        id: albumsComponent
        AlbumListSource {}
    }
    // 5 rows of 72 and their gaps of 8 fill the 400 between the margins.
    Component {
        id: trackListComponent
        CatalogTrackList {
            width: 600
            height: 416
        }
    }
    Component {
        id: gridComponent
        AlbumGrid {
            width: 792
            height: 600
        }
    }
    // A bare list between two buttons, with a search entry in its header; each delegate built
    // is counted.
    Component {
        id: plainComponent
        Column {
            id: column
            property alias list: list
            property int built: 0

            Button {
                objectName: "before"
                text: "Avant"
            }
            ListView {
                id: list
                width: 400
                height: 300
                clip: true
                model: 100000
                header: Row {
                    property alias field: field
                    TextField {
                        id: field
                        width: 300
                        text: "abc"
                    }
                    Button {
                        objectName: "headerButton"
                        text: "Lire"
                    }
                }
                delegate: Rectangle {
                    required property int index
                    width: list.width
                    height: 30
                    Component.onCompleted: ++column.built
                }
                ListKeyNavigation {
                    view: list
                }
            }
            Button {
                objectName: "after"
                text: "Après"
            }
        }
    }
    Component {
        id: stackComponent
        SmoothStackView {
            width: 400
            height: 300
        }
    }
    Component {
        id: pageComponent
        Item {
            property string title
            Label {
                anchors.centerIn: parent
                text: parent.title
            }
        }
    }

    TestCase {
        name: "Lists"
        when: windowShown

        function initTestCase() {
            TestApp.signIn()
        }

        function init() {
            TestServer.reset()
        }

        function cleanup() {
            if (TransportControls.playing)
                TransportControls.togglePlayPause()
            tryCompare(TransportControls, "playing", false)
            TestApp.loadQueue([])
        }

        function serveTracks(count) {
            const list = []
            for (let i = 0; i < count; ++i)
                list.push({ id: "t" + i, title: "Track " + i, artist: "X", duration_ms: 60000 })
            TestServer.envelope(root.api + "/catalog/tracks", list)
            const tracks = createTemporaryObject(tracksComponent, root)
            tryCompare(tracks, "ready", true)
            return tracks
        }

        function trackList(count) {
            const list = createTemporaryObject(trackListComponent, root, { source: serveTracks(count) })
            tryCompare(list, "count", count)
            waitForRendering(list)
            return list
        }

        function fullyShown(view, index) {
            const item = view.itemAtIndex(index)
            return item !== null && item.y >= view.contentY - 0.5 && item.y + item.height <= view.contentY + view.height + 0.5
        }

        // The keyboard's ring is shown around what the current item draws (a row's card, a
        // cell's tile).
        function verifyRingOnCurrent(view) {
            const ring = findChild(view, "keyboardRing")
            verify(ring.visible)
            const drawn = view.currentItem.children[0]
            const at = ring.mapToItem(drawn, 0, 0)
            compare(Qt.point(Math.round(at.x), Math.round(at.y)), Qt.point(0, 0))
            compare(Qt.size(ring.width, ring.height), Qt.size(drawn.width, drawn.height))
        }

        // Each row: the keys pressed in turn from the top of a focused list of 200 tracks, and
        // the row then current, which is also entirely shown.
        function test_trackListKeys_data() {
            return [
                { tag: "down", keys: [Qt.Key_Down], index: 1 },
                { tag: "up at the top stays", keys: [Qt.Key_Up], index: 0 },
                { tag: "down and up", keys: [Qt.Key_Down, Qt.Key_Down, Qt.Key_Up], index: 1 },
                { tag: "page down by a screenful", keys: [Qt.Key_PageDown], index: 5 },
                { tag: "two pages down, one up", keys: [Qt.Key_PageDown, Qt.Key_PageDown, Qt.Key_PageUp], index: 5 },
                { tag: "page up at the top", keys: [Qt.Key_Down, Qt.Key_PageUp], index: 0 },
                { tag: "end", keys: [Qt.Key_End], index: 199 },
                { tag: "down at the end stays", keys: [Qt.Key_End, Qt.Key_Down], index: 199 },
                { tag: "page down near the end", keys: [Qt.Key_End, Qt.Key_Up, Qt.Key_PageDown], index: 199 },
                { tag: "home", keys: [Qt.Key_PageDown, Qt.Key_End, Qt.Key_Home], index: 0 }
            ]
        }

        function test_trackListKeys(data) {
            const list = trackList(200)
            list.forceActiveFocus()
            for (const key of data.keys)
                keyClick(key)
            compare(list.currentIndex, data.index)
            tryVerify(function() { return fullyShown(list, data.index) })
            if (data.index === 0)
                compare(list.contentY, -list.topMargin)
            if (data.index === 199)
                verify(list.atYEnd, "contentY " + list.contentY + " h " + list.contentHeight + " o " + list.originY + " last " + list.itemAtIndex(199).y)
            verifyRingOnCurrent(list)
        }

        // Enter plays from the current row, as a tap on it does; a click makes its row current
        // and gives the list the keys, without the keyboard's ring.
        function test_trackListEnterAndClick() {
            const list = trackList(200)
            list.forceActiveFocus()
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            tryCompare(Playback, "title", "Track 2")

            mouseClick(list.itemAtIndex(4), 200, 30)
            tryCompare(Playback, "title", "Track 4")
            compare(list.currentIndex, 4)
            verify(list.activeFocus)
            compare(findChild(list, "keyboardRing").visible, false)
            keyClick(Qt.Key_Down)
            compare(list.currentIndex, 5)
            verify(findChild(list, "keyboardRing").visible)
            keyClick(Qt.Key_Enter)
            tryCompare(Playback, "title", "Track 5")
        }

        // Four columns: Left/Right by one album, Up/Down by a row; Enter opens the current one.
        function test_albumGridKeys_data() {
            return [
                { tag: "right", keys: [Qt.Key_Right], index: 1 },
                { tag: "left at the start stays", keys: [Qt.Key_Left], index: 0 },
                { tag: "down a row", keys: [Qt.Key_Right, Qt.Key_Down], index: 5 },
                { tag: "up a row", keys: [Qt.Key_Down, Qt.Key_Down, Qt.Key_Up], index: 4 },
                { tag: "up in the top row stays", keys: [Qt.Key_Right, Qt.Key_Up], index: 1 },
                { tag: "end", keys: [Qt.Key_End], index: 21 },
                { tag: "down into a shorter last row", keys: [Qt.Key_End, Qt.Key_Up, Qt.Key_Right, Qt.Key_Right, Qt.Key_Down], index: 21 },
                { tag: "down in the last row stays", keys: [Qt.Key_End, Qt.Key_Left, Qt.Key_Down], index: 20 },
                { tag: "home", keys: [Qt.Key_End, Qt.Key_Home], index: 0 }
            ]
        }

        function test_albumGridKeys(data) {
            const albums = []
            for (let i = 0; i < 22; ++i)
                albums.push({ id: "a" + i, title: "Album " + i, artist: "X" })
            TestServer.envelope(root.api + "/catalog/albums", albums)
            const source = createTemporaryObject(albumsComponent, root)
            tryCompare(source, "ready", true)
            const grid = createTemporaryObject(gridComponent, root, { source: source })
            compare(grid.columns, 4)
            grid.forceActiveFocus()
            for (const key of data.keys)
                keyClick(key)
            compare(grid.currentIndex, data.index)
            tryVerify(function() { return fullyShown(grid, data.index) })
            verifyRingOnCurrent(grid)

            App.router.go("/catalog")
            keyClick(Qt.Key_Return)
            compare(App.router.routeName, "album-detail")
            compare(App.router.params.id, "a" + data.index)
        }

        // Shown while the rows overflow, and dragging its thumb scrolls them; gone once they fit.
        function test_scrollBar() {
            const list = trackList(200)
            const bar = list.ScrollBar.vertical
            compare(bar.objectName, "scrollBar")
            verify(bar.visible)
            verify(bar.width > 0)
            const thumb = bar.contentItem
            verify(thumb.width > 0 && thumb.height > 0)
            const before = list.contentY
            const x = bar.width / 2
            const y = thumb.y + thumb.height / 2
            mousePress(bar, x, y)
            mouseMove(bar, x, y + 60)
            mouseMove(bar, x, y + 120)
            mouseRelease(bar, x, y + 120)
            verify(list.contentY > before + 500, "contentY " + list.contentY)
            // The drag chose no row.
            compare(list.currentIndex, 0)

            TestServer.envelope(root.api + "/catalog/tracks", [{ id: "t1", title: "Seul" }])
            list.source.invalidate()
            tryCompare(list, "count", 1)
            tryCompare(bar, "visible", false)
        }

        // End reaches the last of 100 000 rows at once, building only what it shows; Tab goes
        // into the list and out of it; keys typed in the header's field or on its button stay
        // theirs.
        function test_longListKeysAndFocus() {
            const column = createTemporaryObject(plainComponent, root)
            const list = column.list
            const field = list.headerItem.field
            waitForRendering(list)
            findChild(column, "before").forceActiveFocus()
            keyClick(Qt.Key_Tab)
            verify(list.activeFocus)
            verify(findChild(list, "keyboardRing").visible)
            const built = column.built
            keyClick(Qt.Key_End)
            compare(list.currentIndex, 99999)
            verify(fullyShown(list, 99999))
            verify(column.built - built < 50, "built " + (column.built - built))
            keyClick(Qt.Key_Home)
            compare(list.currentIndex, 0)
            keyClick(Qt.Key_Tab)
            verify(field.activeFocus)
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Tab)
            verify(findChild(column, "after").activeFocus)

            for (const control of [field, findChild(list, "headerButton")]) {
                control.forceActiveFocus()
                for (const key of [Qt.Key_Down, Qt.Key_PageDown, Qt.Key_Up, Qt.Key_Return])
                    keyClick(key)
                compare(list.currentIndex, 0)
                compare(list.contentY, -list.headerItem.height)
                verify(control.activeFocus)
            }
        }

        // A page that leaves is never drawn under the incoming one, which is see-through while it
        // fades in; the covered one is whole again when it comes back.
        function test_leavingPageHiddenWhileTheNewOneComesIn() {
            const stack = createTemporaryObject(stackComponent, root)
            stack.push(pageComponent, { title: "Accueil" }, StackView.Immediate)
            const home = stack.currentItem
            stack.replace(null, pageComponent, { title: "Explorer" })
            const explorer = stack.currentItem
            compare(explorer.StackView.status, StackView.Activating)
            verify(!home || !home.visible || home.opacity === 0)
            tryCompare(stack, "busy", false)

            stack.push(pageComponent, { title: "Album" })
            compare(stack.currentItem.StackView.status, StackView.Activating)
            verify(!explorer.visible || explorer.opacity === 0)
            tryCompare(stack, "busy", false)
            stack.pop()
            tryCompare(stack, "busy", false)
            verify(explorer.visible)
            compare(explorer.opacity, 1)
            compare(explorer.y, 0)
        }
    }
}
