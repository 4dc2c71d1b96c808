import QtQuick
import QtQuick.Controls
import Calyra.App

// The round play/pause button of the full player: a 68 circle in the primary colour with a soft
// shadow. The icon's change is the only thing that animates.
Item {
    id: root

    property bool playing: false

    signal toggled()

    implicitWidth: 68
    implicitHeight: 68

    Repeater {
        model: 4
        Rectangle {
            required property int index
            readonly property real spread: 1 + index * 2.5
            x: -spread
            y: 6 - spread * 0.5
            // Repeated into the button's own item.
            width: parent.width + 2 * spread
            height: parent.height + 2 * spread
            radius: width / 2
            color: "black"
            opacity: 0.03
        }
    }

    RoundButton {
        id: button
        objectName: "playPauseButton"
        anchors.fill: parent
        padding: 0
        topInset: 0
        bottomInset: 0
        leftInset: 0
        rightInset: 0
        onClicked: root.toggled()
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        ToolTip.visible: hovered
        ToolTip.text: root.playing ? qsTr("Mettre en pause") : qsTr("Lire")

        background: Rectangle {
            radius: width / 2
            color: App.theme.primary
            border.width: button.visualFocus ? 2 : 0
            border.color: App.theme.onSurface
        }

        contentItem: Item {
            PopInIcon {
                objectName: "playPauseIcon"
                anchors.centerIn: parent
                width: 40
                height: 40
                name: root.playing ? "pause_rounded" : "play_arrow_rounded"
                color: App.theme.onPrimary
            }
        }
    }
}
