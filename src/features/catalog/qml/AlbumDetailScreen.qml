import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calyra.App

// One album: its cover, title, artist, summary, "Lire" and "Shuffle", then its tracks; a tap
// or Enter on the current track plays the album from that track.
Item {
    id: albumScreen

    required property string albumId

    objectName: "albumDetailScreen"

    AlbumDetailSource {
        id: album
        albumId: albumScreen.albumId
    }

    PageAppBar {
        id: appBar
        width: parent.width
        title: qsTr("Album")
    }

    AsyncValueWidget {
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        source: album

        ListView {
            id: list
            objectName: "albumTracks"
            anchors.fill: parent
            clip: true
            model: album.tracks
            bottomMargin: 16
            ScrollBar.vertical: ThinScrollBar {}

            ListKeyNavigation {
                view: list
                onActivated: (index) => Playback.playFromList(album.tracks, index)
            }

            // Outer ids read in here are fine at run time; Qt 6.4's qmllint flags each one.
            // qmllint disable unqualified
            header: ColumnLayout {
                width: list.width
                spacing: 0

                TrackArtwork {
                    objectName: "albumArtwork"
                    Layout.alignment: Qt.AlignHCenter
                    size: 200
                    radius: 16
                    address: album.coverAddress
                }
                Label {
                    objectName: "albumTitle"
                    Layout.topMargin: 16
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: album.title
                    font: App.theme.styles.headlineSmall.font
                    color: App.theme.styles.headlineSmall.color
                }
                Label {
                    Layout.topMargin: 4
                    Layout.alignment: Qt.AlignHCenter
                    text: album.artist
                    font: App.theme.styles.bodyMedium.font
                    color: App.theme.styles.bodyMedium.color
                }
                Label {
                    objectName: "albumSummary"
                    Layout.topMargin: 4
                    Layout.alignment: Qt.AlignHCenter
                    text: album.summary
                    font: App.theme.styles.bodySmall.font
                    color: App.theme.styles.bodySmall.color
                }
                RowLayout {
                    Layout.topMargin: 16
                    Layout.alignment: Qt.AlignHCenter
                    Layout.fillWidth: false
                    Layout.preferredWidth: Math.min(list.width - 32, 520)
                    spacing: 8

                    ThemedButton {
                        objectName: "playButton"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        kind: "filled"
                        iconName: "play_arrow_rounded"
                        enabled: album.tracks.count > 0
                        text: qsTr("Lire")
                        onClicked: Playback.playFromList(album.tracks, 0)
                    }
                    ThemedButton {
                        objectName: "shuffleButton"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        kind: "outlined"
                        iconName: "shuffle_rounded"
                        enabled: album.tracks.count > 0
                        text: qsTr("Shuffle")
                        onClicked: Playback.playShuffled(album.tracks)
                    }
                }
                Label {
                    objectName: "noTracks"
                    Layout.topMargin: 16
                    Layout.alignment: Qt.AlignHCenter
                    visible: album.tracks.count === 0
                    text: qsTr("Aucune piste disponible.")
                    font: App.theme.styles.bodyMedium.font
                    color: App.theme.styles.bodyMedium.color
                }
                Item {
                    implicitHeight: 16
                }
            }

            delegate: TrackListTile {
                id: entry
                required property var model
                required property int index

                width: Math.min(list.width, 980)
                anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
                trackList: album.tracks
                row: index
                trackId: model.id
                title: model.title
                artist: model.artist
                durationMs: model.durationMs
                durationText: model.durationText
                screen: albumScreen
                focusPolicy: Qt.ClickFocus
                onTapped: Playback.playFromList(album.tracks, entry.index)
            }
            // qmllint enable unqualified
        }
    }
}
