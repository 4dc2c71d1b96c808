import QtQuick
import QtQuick.Templates as T
import Calyra.App

// A desktop scroll bar: drawn whenever the content is longer than the view, a thin thumb at the
// edge while idle, wider with a track under the pointer or while dragged. Built on the template
// so the style's fade-out when idle does not apply.
//
// Adopt on any Flickable, ListView or GridView:
//     ScrollBar.vertical: ThinScrollBar {}
T.ScrollBar {
    id: bar

    readonly property bool wide: bar.hovered || bar.pressed
    readonly property real thickness: bar.wide ? 8 : 4

    objectName: "scrollBar"
    hoverEnabled: true
    policy: T.ScrollBar.AsNeeded
    visible: bar.size < 1
    // A thumb stays big enough to grab however long the list.
    minimumSize: bar.vertical ? Math.min(1, 32 / Math.max(1, bar.height)) : Math.min(1, 32 / Math.max(1, bar.width))
    implicitWidth: bar.vertical ? 14 : 0
    implicitHeight: bar.horizontal ? 14 : 0
    // The thumb keeps to the outer edge, 2 from it, and grows inwards.
    topPadding: bar.vertical ? 2 : 14 - 2 - bar.thickness
    bottomPadding: 2
    leftPadding: bar.vertical ? 14 - 2 - bar.thickness : 2
    rightPadding: 2

    contentItem: Rectangle {
        implicitWidth: bar.thickness
        implicitHeight: bar.thickness
        radius: bar.thickness / 2
        color: Qt.alpha(App.theme.onSurface, bar.pressed ? 0.6 : bar.wide ? 0.45 : 0.3)
    }

    background: Rectangle {
        visible: bar.wide
        radius: 6
        color: Qt.alpha(App.theme.onSurface, 0.06)
    }
}
