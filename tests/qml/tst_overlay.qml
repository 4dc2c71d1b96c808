import QtQuick
import QtTest
import Calyra.App
import Calyra.Test

// The layer above the pages builds the track menu's host only when the first menu opens, and
// that first menu shows where it was asked for.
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
    OverlayLayer {
        id: overlay
        anchors.fill: parent
    }

    TestCase {
        name: "Overlay"
        when: windowShown

        function initTestCase() {
            TestApp.signIn()
        }

        function test_firstMenuBuildsItsHost() {
            compare(findChild(overlay, "trackMenu"), null)
            TestServer.envelope(root.api + "/catalog/tracks", [{ id: "t1", title: "Song" }])
            TestServer.envelope(root.api + "/library/favorites", [])
            const source = createTemporaryObject(sourceComponent, root)
            tryCompare(source, "ready", true)
            const row = createTemporaryObject(tileComponent, root, {
                trackList: source.model, row: 0, trackId: "t1", title: "Song", screen: root
            })

            mouseClick(row, 150, 20, Qt.RightButton)
            tryVerify(() => findChild(overlay, "trackMenu")?.opened ?? false)
            const menu = findChild(overlay, "trackMenu")
            const pointer = row.mapToItem(null, 150, 20)
            const at = menu.contentItem.mapToItem(null, 0, 0)
            verify(Math.abs(at.x - pointer.x) < 24 && Math.abs(at.y - pointer.y) < 24,
                   `menu at ${at.x},${at.y}, pointer at ${pointer.x},${pointer.y}`)
            menu.close()
            tryVerify(() => TrackMenus.current === null)
            // Kept for the next one.
            mouseClick(row, 150, 20, Qt.RightButton)
            tryCompare(menu, "opened", true)
            menu.close()
            tryVerify(() => TrackMenus.current === null)
        }
    }
}
