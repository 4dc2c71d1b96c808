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

        function cleanup() {
            TestCast.reset()
            if (TransportControls.playing)
                TransportControls.togglePlayPause()
            tryCompare(TransportControls, "playing", false)
            TestApp.loadQueue([])
        }

        // Nothing loaded: the bar is absent and takes no room under the page.
        function test_absentWithoutMediaItem() {
            TestApp.loadQueue([])
            verify(!Playback.hasMediaItem)
            const column = createTemporaryObject(barComponent, root)
            const bar = findChild(column, "miniPlayerBar")
            compare(bar.visible, false)
            compare(bar.implicitHeight, 0)
            compare(column.height, 300)
        }

        function test_showsTheCurrentItemAndItsControls() {
            TestApp.signIn()
            TestApp.loadQueue(["Aube", "Brume"])
            const column = createTemporaryObject(barComponent, root)
            const bar = findChild(column, "miniPlayerBar")
            tryCompare(bar, "visible", true)
            compare(bar.implicitHeight, 72)
            compare(column.height, 372)
            compare(findChild(bar, "miniTitle").text, "Aube")
            compare(findChild(bar, "miniArtist").text, "Artiste")

            const playPause = findChild(bar, "playPauseButton")
            compare(playPause.ToolTip.text, "Lire")
            mouseClick(playPause)
            tryCompare(TransportControls, "playing", true)
            compare(playPause.ToolTip.text, "Mettre en pause")
            compare(findChild(bar, "previousButton").tip, "Titre précédent")

            mouseClick(findChild(bar, "nextButton"))
            tryCompare(findChild(bar, "miniTitle"), "text", "Brume")

            // A tap beside the controls opens the full player.
            mouseClick(bar, bar.width / 2, bar.height / 2)
            compare(App.router.path, "/player")
            mouseClick(playPause)
            tryCompare(TransportControls, "playing", false)
        }

        // While casting the artist's line names the receiver, and the buttons show its state.
        function test_castingNamesTheReceiver() {
            TestApp.signIn()
            TestCast.reset()
            TestApp.loadQueue(["Aube", "Brume"])
            const column = createTemporaryObject(barComponent, root)
            const bar = findChild(column, "miniPlayerBar")
            const line = findChild(bar, "miniArtist")
            const playPause = findChild(bar, "playPauseButton")
            const dimmed = line.color

            TestCast.connectTo("Salon")
            tryCompare(line, "text", "Cast → Salon")
            verify(Qt.colorEqual(line.color, App.theme.primary))
            compare(findChild(bar, "miniTitle").text, "Aube")
            compare(playPause.ToolTip.text, "Lire")
            TestCast.report("playing")
            tryCompare(playPause.ToolTip, "text", "Mettre en pause")

            Casting.stopCasting()
            tryCompare(line, "text", "Artiste")
            verify(Qt.colorEqual(line.color, dimmed))
        }
    }
}
