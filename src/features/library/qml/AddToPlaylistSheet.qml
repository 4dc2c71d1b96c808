import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calyra.App

// The bottom sheet of playlists to add a track to: "Nouvelle playlist" first, then each playlist
// with its track count.
Drawer {
    id: sheet

    /// The context menu whose playlists are offered.
    property TrackContextMenu menu: null

    signal pickedPlaylist(string playlistId)
    signal pickedNew()

    objectName: "addToPlaylistSheet"
    edge: Qt.BottomEdge
    modal: true
    width: parent ? parent.width : 400
    height: Math.min(list.contentHeight + 24, (parent ? parent.height : 600) * 0.6)

    background: Rectangle {
        color: App.theme.surfaceContainerHigh
        radius: 16
    }

    ListView {
        id: list
        anchors.fill: parent
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        clip: true
        model: sheet.menu ? sheet.menu.playlists : null
        ScrollBar.vertical: ThinScrollBar {}

        ListKeyNavigation {
            view: list
            radius: 0
            onActivated: (index) => list.itemAtIndex(index).clicked()
        }

        // Outer ids read in here are fine at run time; Qt 6.4's qmllint flags each one.
        // qmllint disable unqualified
        header: ItemDelegate {
            objectName: "newPlaylistRow"
            width: list.width
            height: 56
            onClicked: sheet.pickedNew()
            contentItem: RowLayout {
                spacing: 16
                AppIcon {
                    implicitWidth: 24
                    implicitHeight: 24
                    name: "add_rounded"
                    color: App.theme.onSurface
                }
                Label {
                    Layout.fillWidth: true
                    text: qsTr("Nouvelle playlist")
                    font: App.theme.styles.titleMedium.font
                    color: App.theme.onSurface
                }
            }
        }

        delegate: ItemDelegate {
            id: row
            required property var model
            required property string name
            required property int trackCount

            objectName: "playlistRow"
            focusPolicy: Qt.ClickFocus
            width: list.width
            height: 64
            onClicked: sheet.pickedPlaylist(row.model.id)
            contentItem: RowLayout {
                spacing: 16
                AppIcon {
                    implicitWidth: 24
                    implicitHeight: 24
                    name: "queue_music_rounded"
                    color: App.theme.onSurface
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: row.name
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font: App.theme.styles.titleMedium.font
                        color: App.theme.onSurface
                    }
                    Label {
                        objectName: "playlistSubtitle"
                        text: sheet.menu ? sheet.menu.playlistSubtitle(row.trackCount) : ""
                        font: App.theme.styles.bodyMedium.font
                        color: App.theme.styles.bodyMedium.color
                    }
                }
            }
        }
        // qmllint enable unqualified
    }
}
