import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calyra.App

// One playlist row: cover, name, track count and a chevron; a tap opens the playlist.
ItemDelegate {
    id: tile

    property string name
    property string subtitle
    property string coverAddress

    objectName: "playlistTile"
    padding: 8
    leftPadding: 12
    rightPadding: 12
    implicitHeight: Math.max(64, implicitContentHeight + topPadding + bottomPadding)

    Keys.onReturnPressed: tile.clicked()
    Keys.onEnterPressed: tile.clicked()

    background: Rectangle {
        radius: 14
        color: tile.down ? Qt.alpha(App.theme.onSurface, 0.12)
             : tile.hovered || tile.visualFocus ? Qt.alpha(App.theme.onSurface, 0.08) : "transparent"
    }

    contentItem: RowLayout {
        spacing: 16

        TrackArtwork {
            objectName: "playlistCover"
            size: 48
            radius: 8
            address: tile.coverAddress
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Label {
                objectName: "playlistName"
                Layout.fillWidth: true
                text: tile.name
                elide: Text.ElideRight
                maximumLineCount: 1
                font: App.theme.styles.titleMedium.font
                color: App.theme.onSurface
            }
            Label {
                objectName: "playlistCount"
                Layout.fillWidth: true
                text: tile.subtitle
                elide: Text.ElideRight
                maximumLineCount: 1
                font: App.theme.styles.bodyMedium.font
                color: App.theme.styles.bodyMedium.color
            }
        }
        AppIcon {
            implicitWidth: 24
            implicitHeight: 24
            name: "chevron_right_rounded"
            color: App.theme.styles.bodyMedium.color
        }
    }
}
