import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calyra.App

// The last update check's record: whether a build is offered, its version and notes, and the
// way to download it.
ColumnLayout {
    id: status

    required property SettingsScreenController settings

    objectName: "updateStatus"
    spacing: 4

    Label {
        objectName: "updateTitle"
        Layout.fillWidth: true
        text: status.settings ? status.settings.updateTitle : ""
        wrapMode: Text.Wrap
        font.pixelSize: App.theme.styles.bodyMedium.font.pixelSize
        font.weight: Font.Bold
        color: App.theme.styles.bodyMedium.color
    }
    Label {
        objectName: "latestVersion"
        Layout.fillWidth: true
        visible: text.length > 0
        text: status.settings ? status.settings.latestVersionText : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: App.theme.styles.bodyMedium.font
        color: App.theme.styles.bodyMedium.color
    }
    Label {
        objectName: "releaseNotes"
        Layout.fillWidth: true
        visible: text.length > 0
        text: status.settings ? status.settings.releaseNotes : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: App.theme.styles.bodySmall.font
        color: App.theme.styles.bodySmall.color
    }
    ThemedButton {
        objectName: "downloadButton"
        Layout.alignment: Qt.AlignLeft
        visible: status.settings !== null && status.settings.canDownload
        kind: "text"
        leftPadding: 12
        rightPadding: 12
        text: qsTr("Télécharger")
        onClicked: status.settings.downloadUpdate()
    }
}
