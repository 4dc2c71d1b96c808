import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calyra.App

// One album of the grid: its cover over the remaining height, title and artist. A tap opens
// the album's page.
ItemDelegate {
    id: tile

    required property QtObject albums
    required property int row
    required property string albumId
    required property string title
    required property string artist

    function open() {
        App.router.pushNamed("album-detail", { id: tile.albumId })
    }

    padding: 0
    onClicked: tile.open()

    background: Rectangle {
        radius: 16
        color: tile.down ? Qt.rgba(App.theme.onSurface.r, App.theme.onSurface.g, App.theme.onSurface.b, 0.08)
                         : "transparent"
    }

    contentItem: ColumnLayout {
        spacing: 0

        TrackArtwork {
            Layout.fillWidth: true
            Layout.fillHeight: true
            size: tile.width
            radius: 16
            address: Covers.albumAddress(tile.albums, tile.row)
        }
        Label {
            objectName: "albumTitle"
            Layout.fillWidth: true
            Layout.topMargin: 10
            text: tile.title
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: App.theme.styles.bodyMedium.size
            font.weight: 700
            color: App.theme.onSurface
        }
        Label {
            Layout.fillWidth: true
            Layout.topMargin: 2
            text: tile.artist
            elide: Text.ElideRight
            maximumLineCount: 1
            font: App.theme.styles.bodySmall.font
            color: App.theme.styles.bodySmall.color
        }
    }
}
