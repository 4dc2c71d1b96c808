import QtQuick
import QtQuick.Controls
import Calyra.App

// A button's content: an icon before its label, centred, dimmed when disabled.
Item {
    id: content

    property string iconName
    property string text
    property color color
    property font font

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    opacity: enabled ? 1 : 0.38

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8

        AppIcon {
            visible: content.iconName.length > 0
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            name: content.iconName
            color: content.color
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: content.text
            font: content.font
            color: content.color
        }
    }
}
