import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calyra.App

// The track list could not be had: a plain sentence (not the failure's own) and a retry.
Item {
    id: view

    signal retry()

    objectName: "homeError"
    implicitHeight: 360

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(implicitWidth, view.width)
        spacing: 12

        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 42
            Layout.preferredHeight: 42
            name: "cloud_off_rounded"
            color: App.theme.styles.bodyMedium.color
        }
        Label {
            objectName: "homeErrorText"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: qsTr("Le catalogue est momentanément indisponible.")
            font: App.theme.styles.bodyMedium.font
            color: App.theme.styles.bodyMedium.color
        }
        ThemedButton {
            objectName: "homeRetry"
            Layout.alignment: Qt.AlignHCenter
            kind: "tonal"
            text: qsTr("Réessayer")
            onClicked: view.retry()
        }
    }
}
