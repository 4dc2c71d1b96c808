import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calyra.App

// The greeting, and on the right the ways to search and to the profile.
RowLayout {
    id: header

    signal searchRequested()
    signal profileRequested()

    spacing: 8

    ColumnLayout {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        spacing: 4

        Label {
            objectName: "greeting"
            Layout.fillWidth: true
            text: qsTr("Bonjour")
            elide: Text.ElideRight
            font: App.theme.styles.headlineMedium.font
            color: App.theme.styles.headlineMedium.color
        }
        Label {
            Layout.fillWidth: true
            text: qsTr("Qu’est-ce qu’on écoute aujourd’hui ?")
            wrapMode: Text.WordWrap
            font: App.theme.styles.bodyMedium.font
            color: App.theme.styles.bodyMedium.color
        }
    }

    HomeIconButton {
        objectName: "searchAction"
        Layout.alignment: Qt.AlignTop
        tonal: true
        iconName: "search_rounded"
        tip: qsTr("Rechercher")
        onClicked: header.searchRequested()
    }
    HomeIconButton {
        objectName: "profileAction"
        Layout.alignment: Qt.AlignTop
        tonal: true
        iconName: "person_outline_rounded"
        tip: qsTr("Ouvrir le profil")
        onClicked: header.profileRequested()
    }
}
