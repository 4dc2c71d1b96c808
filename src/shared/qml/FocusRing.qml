import QtQuick
import Calyra.App

// The ring a control shows while `shown`, bound to its visualFocus (focus from Tab, Backtab or a
// shortcut): a hover tint alone is too faint to follow with the keyboard, and the style's own mark
// on its stock controls is a ripple, which the raster renderer omits. Drawn just outside its
// background, so that it shows on a filled control of the same colour too.
Rectangle {
    required property bool shown

    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -3
    color: "transparent"
    border.width: 2
    border.color: App.theme.primary
    visible: shown
}
