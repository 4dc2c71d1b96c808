import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calyra.App

// The user's library: favourites and playlists, one tab each, favourites first.
Item {
    id: libraryScreen

    /// True while this screen is the one on display; messages and navigations wait on it.
    property bool shown: true

    objectName: "libraryScreen"

    LibraryFlows {
        id: flows
        objectName: "libraryFlows"
        shown: libraryScreen.shown
        onNamingChanged: if (naming) nameDialog.open()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: true
            Layout.maximumWidth: Math.min(libraryScreen.width - 32, 980)
            spacing: 12

            Label {
                Layout.topMargin: 16
                text: qsTr("Bibliothèque")
                font: App.theme.styles.headlineMedium.font
                color: App.theme.styles.headlineMedium.color
            }
            TabBar {
                id: tabs
                objectName: "libraryTabs"
                background: null

                PageTabButton {
                    objectName: "favoritesTab"
                    text: qsTr("Favoris")
                    width: implicitWidth
                }
                PageTabButton {
                    objectName: "playlistsTab"
                    text: qsTr("Playlists")
                    width: implicitWidth
                }
            }
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: tabs.currentIndex

            LibraryFavoritesTab {
                screen: libraryScreen
            }
            LibraryPlaylistsTab {
                onCreateRequested: flows.startCreate()
            }
        }
    }

    PlaylistNameDialog {
        id: nameDialog
        onSubmitted: function(name) { flows.submitName(name) }
        onCancelled: flows.dismiss()
    }
}
