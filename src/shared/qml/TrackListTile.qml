import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calyra.App

// One track row: cover, title, artist, duration and, for playlists, a remove button. A tap asks
// for playback (tapped); a right click (on release) at the pointer or a long press at the row's centre opens
// the track's context menu. The row itself neither plays nor changes anything.
ItemDelegate {
    id: tile

    /// The list the track is in and its row there (for the cover and the context menu).
    required property QtObject trackList
    required property int row
    property string trackId
    property string title
    property string artist
    property real durationMs: 0
    property string durationText
    /// The screen the row is on: messages and navigations after the menu's waits need it shown.
    property Item screen: null
    /// True to show the remove button (playlist pages).
    property bool removable: false

    signal tapped()
    signal removeRequested()

    function openMenuAt(windowPoint) {
        TrackMenus.open(tile.trackList, tile.row, tile.screen, windowPoint, function() { tile.tapped() })
    }

    padding: 8
    leftPadding: 12
    rightPadding: 12
    implicitHeight: Math.max(72, implicitContentHeight + topPadding + bottomPadding)

    onClicked: tile.tapped()

    background: Rectangle {
        radius: 14
        color: tile.down ? Qt.alpha(App.theme.onSurface, 0.12)
             : tile.hovered || tile.visualFocus ? Qt.alpha(App.theme.onSurface, 0.08) : "transparent"
    }
    onPressAndHold: {
        const centre = tile.width > 0 && tile.height > 0 ? tile.mapToItem(null, tile.width / 2, tile.height / 2)
                                                         : Qt.point(200, 0)
        tile.openMenuAt(centre)
    }

    // On the click's release: opened on the press, the menu would take that release over its
    // first entry as a choice and play the track.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onClicked: (mouse) => tile.openMenuAt(mapToItem(null, mouse.x, mouse.y))
    }

    contentItem: RowLayout {
        spacing: 16

        TrackArtwork {
            objectName: "artwork"
            size: 56
            radius: 8
            address: Covers.trackAddress(tile.trackList, tile.row)
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Label {
                objectName: "title"
                Layout.fillWidth: true
                text: tile.title.length > 0 ? tile.title : tile.trackId
                elide: Text.ElideRight
                maximumLineCount: 1
                font: App.theme.styles.titleMedium.font
                color: App.theme.onSurface
            }
            Label {
                objectName: "artist"
                Layout.fillWidth: true
                text: tile.artist.length > 0 ? tile.artist : qsTr("Unknown artist")
                elide: Text.ElideRight
                maximumLineCount: 1
                font: App.theme.styles.bodyMedium.font
                color: App.theme.styles.bodyMedium.color
            }
        }

        // Built on playlist pages only: a button in every row of every other list costs its weight
        // for nothing.
        Loader {
            active: tile.removable
            visible: active
            sourceComponent: RoundIconButton {
                objectName: "removeButton"
                iconName: "remove_circle_outline_rounded"
                iconSize: 20
                implicitWidth: 40
                implicitHeight: 40
                tip: qsTr("Retirer de la playlist")
                onClicked: tile.removeRequested() // qmllint disable unqualified
            }
        }

        Label {
            objectName: "duration"
            text: tile.durationMs < 1 ? "--:--" : tile.durationText
            font: App.theme.styles.bodySmall.font
            color: App.theme.styles.bodySmall.color
        }
    }
}
