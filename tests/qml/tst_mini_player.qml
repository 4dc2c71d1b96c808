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

    Component {
        id: barComponent
        Column {
            width: root.width
            Rectangle {
                objectName: "page"
                width: parent.width
                height: 300
            }
            MiniPlayerBar {
                width: parent.width
            }
        }
    }

    TestCase {
        name: "MiniPlayer"
        when: windowShown

        // Nothing loaded: the bar is absent and takes no room under the page.
        function test_absentWithoutMediaItem() {
            verify(!Playback.hasMediaItem)
            const column = createTemporaryObject(barComponent, root)
            const bar = findChild(column, "miniPlayerBar")
            compare(bar.visible, false)
            compare(bar.implicitHeight, 0)
            compare(column.height, 300)
        }
    }
}
