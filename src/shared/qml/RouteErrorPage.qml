import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calyra.App

// What a location that matches no route shows.
Rectangle {
    id: page

    required property string location

    color: App.theme.scaffoldBackground

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 16

        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 48
            Layout.preferredHeight: 48
            name: "error_outline"
            color: App.theme.error
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("Page introuvable : %1").arg(page.location)
            font: App.theme.styles.bodyMedium.font
            color: App.theme.styles.bodyMedium.color
        }
        Button {
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("Accueil")
            font.capitalization: Font.MixedCase
            onClicked: App.router.go("/home")
        }
    }
}
