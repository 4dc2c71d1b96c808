import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calyra.App

// One track: its cover, title, artist, a link to its album, its duration and "Lire".
Item {
    id: screen

    required property string trackId

    objectName: "trackDetailScreen"

    TrackDetailSource {
        id: track
        trackId: screen.trackId
        onAlbumFound: function(albumId) { App.router.pushNamed("album-detail", { id: albumId }) }
    }

    PageAppBar {
        id: appBar
        width: parent.width
        title: qsTr("Piste")
    }

    AsyncValueWidget {
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        source: track

        FocusFollower {
            flickable: scroller
        }

        Flickable {
            id: scroller
            anchors.fill: parent
            contentHeight: Math.max(column.implicitHeight + 32, height)
            clip: true
            ScrollBar.vertical: ThinScrollBar {}

            ColumnLayout {
                id: column
                width: Math.min(parent.width - 32, 600)
                anchors.horizontalCenter: parent.horizontalCenter
                y: Math.max(16, (parent.height - implicitHeight) / 2)
                spacing: 0

                TrackArtwork {
                    objectName: "trackArtwork"
                    Layout.alignment: Qt.AlignHCenter
                    size: 220
                    radius: 16
                    address: track.coverAddress
                }
                Label {
                    objectName: "trackTitle"
                    Layout.topMargin: 24
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: track.title
                    font: App.theme.styles.headlineMedium.font
                    color: App.theme.styles.headlineMedium.color
                }
                Label {
                    Layout.topMargin: 4
                    Layout.alignment: Qt.AlignHCenter
                    text: track.artist
                    font: App.theme.styles.bodyMedium.font
                    color: App.theme.styles.bodyMedium.color
                }
                Label {
                    objectName: "albumLink"
                    Layout.topMargin: 2
                    Layout.alignment: Qt.AlignHCenter
                    visible: track.hasAlbum
                    text: track.albumName
                    font.pixelSize: App.theme.styles.bodySmall.size
                    font.underline: true
                    color: App.theme.styles.bodySmall.color

                    TapHandler {
                        onTapped: track.findAlbum()
                    }
                    PointingCursor {}
                }
                Label {
                    objectName: "trackDuration"
                    Layout.topMargin: 4
                    Layout.alignment: Qt.AlignHCenter
                    text: track.durationText
                    font: App.theme.styles.bodySmall.font
                    color: App.theme.styles.bodySmall.color
                }
                ThemedButton {
                    objectName: "playButton"
                    Layout.topMargin: 32
                    Layout.alignment: Qt.AlignHCenter
                    Layout.minimumWidth: 200
                    Layout.minimumHeight: 52
                    kind: "filled"
                    iconName: "play_arrow_rounded"
                    text: qsTr("Lire")
                    onClicked: Playback.playTrack(track)
                }
            }
        }
    }
}
