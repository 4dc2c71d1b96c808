import QtQuick
import QtQuick.Controls
import Calyra.App

// A round icon-only button: an app bar's back arrow, the player's transport and bar actions.
// Its tip doubles as the tool tip; Enter and Return press it as Space does.
ToolButton {
    id: button

    property string iconName
    property color iconColor: App.theme.onSurface
    property real iconSize: 24
    property string tip

    implicitWidth: iconSize + 24
    implicitHeight: iconSize + 24
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    ToolTip.visible: hovered && tip.length > 0
    ToolTip.text: tip

    FocusRing {
        shown: button.visualFocus
        anchors.margins: 2
        radius: height / 2
    }
    contentItem: Item {
        AppIcon {
            anchors.centerIn: parent
            width: button.iconSize
            height: button.iconSize
            name: button.iconName
            color: button.iconColor
            opacity: button.enabled ? 1 : 0.38
        }
    }
}
