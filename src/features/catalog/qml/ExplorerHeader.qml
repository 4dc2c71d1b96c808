import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calyra.App

// The explorer's title, its search entry (a button that looks like a field) and its two tabs.
ColumnLayout {
    id: header

    property alias currentIndex: tabs.currentIndex

    signal searchRequested()

    spacing: 12

    Label {
        Layout.topMargin: 16
        text: qsTr("Explorer")
        font: App.theme.styles.headlineMedium.font
        color: App.theme.styles.headlineMedium.color
    }

    Rectangle {
        id: search
        objectName: "searchEntry"
        Layout.fillWidth: true
        implicitHeight: 54
        radius: 14
        color: App.theme.surfaceContainerHighest
        activeFocusOnTab: true

        Accessible.role: Accessible.Button
        Accessible.name: "Rechercher dans le catalogue"
        Accessible.onPressAction: header.searchRequested()
        Keys.onReturnPressed: header.searchRequested()
        Keys.onSpacePressed: header.searchRequested()

        TapHandler {
            onTapped: header.searchRequested()
        }
        PointingCursor {}

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 12

            AppIcon {
                implicitWidth: 22
                implicitHeight: 22
                name: "search_rounded"
                color: App.theme.styles.bodyMedium.color
            }
            Label {
                Layout.fillWidth: true
                text: qsTr("Artiste, titre ou album")
                font: App.theme.styles.bodyMedium.font
                color: App.theme.styles.bodyMedium.color
            }
        }
    }

    TabBar {
        id: tabs
        objectName: "explorerTabs"
        background: null

        PageTabButton {
            objectName: "tracksTab"
            text: qsTr("Titres")
            width: implicitWidth
        }
        PageTabButton {
            objectName: "albumsTab"
            text: qsTr("Albums")
            width: implicitWidth
        }
    }
}
