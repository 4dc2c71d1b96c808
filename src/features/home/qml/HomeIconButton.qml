import QtQuick
import QtQuick.Controls
import Calyra.App

// A round icon button with its tooltip; "tonal" fills it with the raised container colour.
// Hover and press are drawn here rather than by the style's ripple.
AbstractButton {
    id: button

    property string iconName
    property string tip
    property bool tonal: false
    property color iconColor: App.theme.onSurface

    implicitWidth: 40
    implicitHeight: 40
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true

    Accessible.name: button.tip
    ToolTip.visible: hovered
    ToolTip.text: button.tip
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()

    PointingCursor {}

    background: Rectangle {
        radius: width / 2
        color: button.tonal ? App.theme.surfaceContainerHighest : "transparent"
        border.width: button.visualFocus ? 2 : 0
        border.color: App.theme.primary

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: button.iconColor
            opacity: button.down ? 0.16 : button.hovered ? 0.08 : 0
        }
    }

    contentItem: Item {
        AppIcon {
            anchors.centerIn: parent
            width: 22
            height: 22
            name: button.iconName
            color: button.iconColor
        }
    }
}
