import QtQuick
import QtQuick.Controls
import Calyra.App

// A tab of the pages' tab bars. The style's ripple is replaced by a plain hover tint: the
// software scene graph draws that ripple at the window's corner instead of on the tab.
TabButton {
    id: tab

    font.capitalization: Font.MixedCase

    background: Rectangle {
        implicitHeight: 48
        color: tab.down ? Qt.alpha(App.theme.onSurface, 0.12)
             : tab.hovered || tab.visualFocus ? Qt.alpha(App.theme.onSurface, 0.06)
             : "transparent"

        FocusRing {
            shown: tab.visualFocus
            anchors.margins: 2
        }
    }
}
