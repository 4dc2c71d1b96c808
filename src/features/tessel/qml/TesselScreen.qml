import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calyra.App

// Listening sessions together are not offered yet: the page says so, with nothing to press.
Item {
    id: screen

    objectName: "tesselScreen"

    PageAppBar {
        id: appBar
        width: parent.width
        title: qsTr("Tessel")
        canGoBack: false
    }

    ColumnLayout {
        anchors.top: appBar.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 24

        ColumnLayout {
            Layout.alignment: Qt.AlignCenter
            Layout.maximumWidth: parent.width
            spacing: 12

            AppIcon {
                objectName: "tesselIcon"
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 58
                Layout.preferredHeight: 58
                name: "construction_rounded"
                color: App.theme.primary
            }
            Label {
                objectName: "tesselTitle"
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("En développement")
                font: App.theme.styles.headlineSmall.font
                color: App.theme.styles.headlineSmall.color
            }
            Label {
                objectName: "tesselText"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: qsTr("Les sessions d’écoute à plusieurs arriveront bientôt.")
                font: App.theme.styles.bodyMedium.font
                color: App.theme.styles.bodyMedium.color
            }
        }
    }
}
