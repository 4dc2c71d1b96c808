import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calyra.App

// The top of the profile page: a round avatar and the page's two lines.
Rectangle {
    id: header

    objectName: "profileHeader"
    implicitHeight: row.implicitHeight + 40
    radius: 16
    color: App.theme.surfaceContainerHighest

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 20
        spacing: 16

        Item {
            Layout.preferredWidth: 72
            Layout.preferredHeight: 72

            // A vertical gradient turned a quarter-turn back runs from the top-left corner to the
            // bottom-right one; the circle stays a circle.
            Rectangle {
                objectName: "avatar"
                anchors.fill: parent
                radius: width / 2
                rotation: -45
                antialiasing: true
                gradient: Gradient {
                    GradientStop { position: 0; color: App.theme.primary }
                    GradientStop { position: 1; color: "#304E78" }
                }
            }
            AppIcon {
                anchors.centerIn: parent
                width: 36
                height: 36
                name: "person_rounded"
                color: "white"
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            Label {
                Layout.fillWidth: true
                text: qsTr("Mon espace")
                elide: Text.ElideRight
                font: App.theme.styles.titleLarge.font
                color: App.theme.styles.titleLarge.color
            }
            Label {
                Layout.fillWidth: true
                text: qsTr("Préférences et bibliothèque Calyra")
                wrapMode: Text.Wrap
                font: App.theme.styles.bodyMedium.font
                color: App.theme.styles.bodyMedium.color
            }
        }
    }
}
