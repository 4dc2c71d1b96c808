import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calyra.App

// The user's playlists under "Créer une playlist"; with none, only a note (the first playlist
// comes from a track's menu). Pull down to refresh.
Item {
    id: tab

    signal createRequested()

    objectName: "playlistsPage"

    PlaylistListSource {
        id: playlists
    }

    AsyncValueWidget {
        anchors.fill: parent
        source: playlists
        retryable: true

        ListView {
            id: list
            objectName: "playlistsList"
            anchors.fill: parent
            clip: true
            topMargin: 8
            bottomMargin: 16
            model: playlists.model
            boundsBehavior: Flickable.DragAndOvershootBounds

            ScrollBar.vertical: ThinScrollBar {}

            // Outer ids read in here are fine at run time; Qt 6.4's qmllint flags each one.
            // qmllint disable unqualified
            header: Item {
                width: list.width
                implicitHeight: playlists.model.count === 0 ? empty.y + empty.implicitHeight : create.height + 8

                Label {
                    id: empty
                    objectName: "noPlaylists"
                    visible: playlists.model.count === 0
                    y: 120
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: qsTr("Aucune playlist pour l'instant.")
                    font: App.theme.styles.bodyLarge.font
                    color: App.theme.styles.bodyLarge.color
                }
                ThemedButton {
                    id: create
                    objectName: "createPlaylistButton"
                    visible: playlists.model.count > 0
                    x: (parent.width - Math.min(parent.width - 32, 980)) / 2
                    kind: "tonal"
                    iconName: "add_rounded"
                    text: qsTr("Créer une playlist")
                    onClicked: tab.createRequested()
                }
            }

            delegate: Item {
                id: entry
                required property int index
                required property var model

                width: list.width
                height: tile.implicitHeight

                PlaylistTile {
                    id: tile
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(list.width - 32, 980)
                    name: entry.model.name
                    subtitle: entry.model.trackCountText
                    coverAddress: Covers.playlistAddress(playlists.model, entry.index)
                    onClicked: App.router.pushNamed("playlist-detail", { id: entry.model.id })
                }
            }
            // qmllint enable unqualified
        }

        PullToRefresh {
            flickable: list
            refreshing: playlists.refreshing
            onRefreshRequested: playlists.refresh()
        }
    }
}
