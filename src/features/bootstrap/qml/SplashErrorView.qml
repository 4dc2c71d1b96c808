import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calyra.App

// The failure and a retry button, light on the splash screen's fixed dark background (the
// shared error view takes the theme's colours, which the light theme makes dark).
ColumnLayout {
    id: view

    property string message
    signal retry()

    spacing: 16

    AppIcon {
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: 48
        Layout.preferredHeight: 48
        name: "error_outline"
        color: "#FF5252"
    }
    Label {
        objectName: "errorMessage"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: view.message
        font.pixelSize: 14
        color: Qt.rgba(1, 1, 1, 0.85)
    }
    Button {
        objectName: "retryButton"
        Layout.alignment: Qt.AlignHCenter
        highlighted: true
        text: qsTr("Réessayer")
        font.capitalization: Font.MixedCase
        onClicked: view.retry()
    }
}
