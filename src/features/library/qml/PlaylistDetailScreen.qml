import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calyra.App

// One playlist: its name, its track count, "Lire" and "Ajouter des titres", then its tracks,
// each with a remove button. The bar renames and deletes it.
Item {
    id: playlistScreen

    required property string playlistId
    /// True while this screen is the one on display; messages and navigations wait on it.
    property bool shown: true

    objectName: "playlistDetailScreen"

    PlaylistDetailSource {
        id: playlist
        playlistId: playlistScreen.playlistId
    }

    PlaylistFlows {
        id: flows
        objectName: "playlistFlows"
        source: playlist
        shown: playlistScreen.shown
        onDialogChanged: {
            if (dialog === PlaylistFlows.Rename)
                renameDialog.open()
            else if (dialog === PlaylistFlows.Delete)
                deleteDialog.open()
            else if (dialog === PlaylistFlows.Picker)
                pickerDialog.open()
        }
    }

    component BarAction: ToolButton {
        id: action
        property string iconName
        property string tip
        implicitWidth: 48
        implicitHeight: 48
        ToolTip.visible: hovered
        ToolTip.text: action.tip
        Accessible.name: action.tip
        contentItem: AppIcon {
            implicitWidth: 24
            implicitHeight: 24
            name: action.iconName
            color: App.theme.appBarForeground
        }
    }

    PageAppBar {
        id: appBar
        width: parent.width
        title: qsTr("Playlist")
    }

    Row {
        anchors.right: appBar.right
        anchors.rightMargin: 4
        anchors.verticalCenter: appBar.verticalCenter
        spacing: 4

        BarAction {
            objectName: "renameButton"
            iconName: "edit_rounded"
            tip: qsTr("Renommer")
            onClicked: flows.startRename()
        }
        BarAction {
            objectName: "deleteButton"
            iconName: "delete_outline_rounded"
            tip: qsTr("Supprimer")
            onClicked: flows.startDelete()
        }
    }

    AsyncValueWidget {
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        source: playlist
        retryable: true

        ListView {
            id: list
            objectName: "playlistTracks"
            anchors.fill: parent
            clip: true
            model: playlist.tracks
            bottomMargin: 16
            boundsBehavior: Flickable.StopAtBounds

            ScrollBar.vertical: ThinScrollBar {}

            ListKeyNavigation {
                view: list
                onActivated: (index) => Playback.playFromList(playlist.tracks, index)
            }

            // Outer ids read in here are fine at run time; Qt 6.4's qmllint flags each one.
            // qmllint disable unqualified
            header: Item {
                width: list.width
                implicitHeight: head.implicitHeight + 16

                ColumnLayout {
                    id: head
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(list.width - 32, 980)
                    spacing: 0

                    Label {
                        objectName: "playlistName"
                        Layout.topMargin: 8
                        Layout.fillWidth: true
                        Layout.leftMargin: 12
                        Layout.rightMargin: 12
                        wrapMode: Text.WordWrap
                        text: playlist.name
                        font: App.theme.styles.headlineSmall.font
                        color: App.theme.styles.headlineSmall.color
                    }
                    Label {
                        objectName: "trackCount"
                        Layout.topMargin: 4
                        Layout.leftMargin: 12
                        text: playlist.trackCountText
                        font: App.theme.styles.bodyMedium.font
                        color: App.theme.styles.bodyMedium.color
                    }
                    RowLayout {
                        Layout.topMargin: 16
                        Layout.leftMargin: 12
                        Layout.rightMargin: 12
                        Layout.fillWidth: true
                        Layout.maximumWidth: 520
                        spacing: 8

                        ThemedButton {
                            objectName: "playButton"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            kind: "filled"
                            iconName: "play_arrow_rounded"
                            enabled: playlist.tracks.count > 0
                            text: qsTr("Lire")
                            onClicked: Playback.playFromList(playlist.tracks, 0)
                        }
                        ThemedButton {
                            objectName: "addTracksButton"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            kind: "outlined"
                            iconName: "library_music_rounded"
                            text: qsTr("Ajouter des titres")
                            onClicked: flows.startAddTracks()
                        }
                    }
                    Label {
                        objectName: "emptyPlaylist"
                        Layout.topMargin: 32
                        Layout.alignment: Qt.AlignHCenter
                        visible: playlist.tracks.count === 0
                        text: qsTr("Cette playlist est vide.")
                        font: App.theme.styles.bodyLarge.font
                        color: App.theme.styles.bodyLarge.color
                    }
                }
            }

            delegate: Item {
                id: entry
                required property int index
                required property var model

                width: list.width
                height: tile.implicitHeight

                TrackListTile {
                    id: tile
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(list.width - 32, 980)
                    trackList: playlist.tracks
                    row: entry.index
                    trackId: entry.model.id
                    title: entry.model.title
                    artist: entry.model.artist
                    durationMs: entry.model.durationMs
                    durationText: entry.model.durationText
                    screen: playlistScreen
                    focusPolicy: Qt.ClickFocus
                    removable: true
                    onTapped: Playback.playFromList(playlist.tracks, entry.index)
                    onRemoveRequested: flows.removeTrack(entry.model.id)
                }
            }
            // qmllint enable unqualified
        }
    }

    RenamePlaylistDialog {
        id: renameDialog
        initialName: flows.currentName
        onSubmitted: function(name) { flows.submitRename(name) }
        onCancelled: flows.dismiss()
    }

    ConfirmDeleteDialog {
        id: deleteDialog
        onConfirmed: flows.confirmDelete()
        onCancelled: flows.dismiss()
    }

    AddTracksDialog {
        id: pickerDialog
        picker: flows.picker
        onSubmitted: flows.submitPicker()
        onCancelled: flows.dismiss()
    }
}
