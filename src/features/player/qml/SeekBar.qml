import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calyra.App

// The position in the track over a 5 high bar with what is loaded behind it, the elapsed and
// total times under it. Tapping or dragging asks to seek to the chosen position; while dragging,
// the bar follows the pointer instead of the playback. Reached by Tab, Left and Right move by 5 s,
// Page Up and Page Down by 30 s, Home goes back to the start.
Item {
    id: seekBar

    property real positionMs: 0
    property real durationMs: 0
    property real bufferedMs: 0

    signal seekRequested(real positionMs)

    readonly property real shownMs: area.pressed ? area.chosenMs : positionMs
    /// The thumb's radius. The bar runs between the thumb's centres at either end, so the thumb
    /// stays within the item at 0:00 and at the end, and a tap maps onto the bar as drawn.
    readonly property real thumbRadius: 10
    readonly property real barWidth: Math.max(0, track.width - 2 * thumbRadius)
    // When the bar gains only a few pixels a second, it steps with the elapsed time's seconds:
    // one redraw a second for both instead of one for each.
    readonly property bool stepsBySecond: !area.pressed && durationMs > 0 && barWidth * 1000 / durationMs <= 4
    readonly property real progress: fractionOf(stepsBySecond ? Math.floor(shownMs / 1000) * 1000 : shownMs)
    // Whole pixels: a position tick that moves nothing on screen then changes nothing, so the
    // window is not drawn again for it.
    readonly property int progressPx: Math.round(barWidth * progress)

    function fractionOf(ms) {
        return durationMs > 0 ? Math.min(1, Math.max(0, ms / durationMs)) : 0
    }

    function seekFromKeys(deltaMs) {
        seekRequested(Math.min(durationMs, Math.max(0, positionMs + deltaMs)))
    }

    objectName: "seekBar"
    implicitHeight: track.height + times.implicitHeight
    activeFocusOnTab: true
    Accessible.role: Accessible.Slider

    Keys.onPressed: (event) => {
        if (durationMs <= 0 || event.modifiers !== Qt.NoModifier)
            return
        event.accepted = true
        switch (event.key) {
        case Qt.Key_Left: seekFromKeys(-5000); break
        case Qt.Key_Right: seekFromKeys(5000); break
        case Qt.Key_PageDown: seekFromKeys(-30000); break
        case Qt.Key_PageUp: seekFromKeys(30000); break
        case Qt.Key_Home: seekRequested(0); break
        default: event.accepted = false
        }
    }

    Item {
        id: track
        objectName: "seekTrack"
        anchors.left: parent.left
        anchors.right: parent.right
        height: 30

        readonly property color baseColor: App.theme.onSurface

        Rectangle {
            id: base
            objectName: "seekBase"
            x: seekBar.thumbRadius
            anchors.verticalCenter: parent.verticalCenter
            width: seekBar.barWidth
            height: 5
            radius: 2.5
            color: Qt.rgba(track.baseColor.r, track.baseColor.g, track.baseColor.b, 0.12)
        }
        Rectangle {
            objectName: "seekBuffered"
            x: base.x
            anchors.verticalCenter: parent.verticalCenter
            width: Math.round(base.width * seekBar.fractionOf(seekBar.bufferedMs))
            height: 5
            radius: 2.5
            color: Qt.rgba(track.baseColor.r, track.baseColor.g, track.baseColor.b, 0.24)
        }
        Rectangle {
            objectName: "seekProgress"
            x: base.x
            anchors.verticalCenter: parent.verticalCenter
            width: seekBar.progressPx
            height: 5
            radius: 2.5
            color: App.theme.primary
        }
        Rectangle {
            objectName: "seekGlow"
            visible: area.pressed
            x: base.x + seekBar.progressPx - width / 2
            anchors.verticalCenter: parent.verticalCenter
            width: 60
            height: 60
            radius: 30
            color: Qt.rgba(App.theme.primary.r, App.theme.primary.g, App.theme.primary.b, 0.2)
        }
        Rectangle {
            objectName: "seekThumb"
            x: base.x + seekBar.progressPx - width / 2
            anchors.verticalCenter: parent.verticalCenter
            width: 2 * seekBar.thumbRadius
            height: width
            radius: seekBar.thumbRadius
            color: App.theme.primary

            // Only Tab gives the bar focus: a tap goes to the mouse area.
            FocusRing {
                shown: seekBar.activeFocus
                radius: seekBar.thumbRadius + 3
            }
        }

        MouseArea {
            id: area
            objectName: "seekArea"
            property real chosenMs: 0

            function msAt(x) {
                return seekBar.durationMs * Math.min(1, Math.max(0, (x - base.x) / Math.max(1, base.width)))
            }

            anchors.fill: parent
            enabled: seekBar.durationMs > 0
            cursorShape: Qt.PointingHandCursor
            preventStealing: true
            onPressed: (mouse) => chosenMs = msAt(mouse.x)
            onPositionChanged: (mouse) => chosenMs = msAt(mouse.x)
            onReleased: (mouse) => seekBar.seekRequested(msAt(mouse.x))
        }
    }

    RowLayout {
        id: times
        anchors.top: track.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: seekBar.thumbRadius
        anchors.rightMargin: seekBar.thumbRadius

        Label {
            objectName: "elapsedTime"
            text: TransportControls.formatTime(seekBar.shownMs)
            font.pixelSize: 12
            color: App.theme.onSurface
            opacity: 0.62
        }
        Item { Layout.fillWidth: true }
        Label {
            objectName: "totalTime"
            text: TransportControls.formatTime(seekBar.durationMs)
            font.pixelSize: 12
            color: App.theme.onSurface
            opacity: 0.62
        }
    }
}
