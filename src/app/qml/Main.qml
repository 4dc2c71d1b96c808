import QtQuick
import QtQuick.Controls

// Shown by C++ once its geometry is set, so it never flashes at a default place.
ApplicationWindow {
    id: window
    title: "Calyra"
    visible: false
    minimumWidth: 800
    minimumHeight: 600

    Column {
        anchors.centerIn: parent
        spacing: 8

        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Calyra"
            font.pixelSize: 32
            font.bold: true
        }

        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Votre musique, où que vous soyez."
        }
    }
}
