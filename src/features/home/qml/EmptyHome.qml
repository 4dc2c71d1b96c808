import QtQuick
import QtQuick.Controls
import Calyra.App

// No public track at all: the sentence alone, no shortcuts and no albums.
Item {
    objectName: "emptyHome"
    implicitHeight: 360

    Label {
        objectName: "emptyHomeText"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: qsTr("Aucune musique publique pour le moment.")
        font: App.theme.styles.bodyMedium.font
        color: App.theme.styles.bodyMedium.color
    }
}
