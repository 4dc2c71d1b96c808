import QtQuick
import QtQuick.Controls

// Shown by C++ once its geometry is set, so it never flashes at a default place.
ApplicationWindow {
    id: window
    title: "Calyra"
    visible: false
    minimumWidth: 800
    minimumHeight: 600

    /// Set by the start-up once the settings are open.
    property string serverUrl
    property bool devServer: false
    property string notice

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

        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: window.serverUrl
            opacity: 0.7
        }

        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: window.notice.length > 0
            text: window.notice
        }
    }

    Label {
        visible: window.devServer
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: 8
        text: "DEV"
        font.bold: true
        font.letterSpacing: 1.0
    }
}
