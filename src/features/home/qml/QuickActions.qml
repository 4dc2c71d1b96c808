import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calyra.App

// Four shortcuts into the application as equal tiles, 10 apart: four in a row from 720 of
// width on, else two rows of two. Their colours are fixed, the same in both themes. The tiles
// follow the width given and the grid has no say in it, so the two never chase each other.
Item {
    id: actions

    readonly property int perRow: width >= 720 ? 4 : 2
    readonly property real tileWidth: (width - 10 * (perRow - 1)) / perRow

    objectName: "quickActions"
    implicitHeight: grid.height

    Grid {
        id: grid
        width: actions.width
        columns: actions.perRow
        spacing: 10

        Repeater {
            model: [
                { label: qsTr("Favoris"), icon: "favorite_border_rounded", location: "/library", colour: "#FFA78BFA" },
                { label: qsTr("Albums"), icon: "album_outlined", location: "/catalog", colour: "#FF67D7F0" },
                { label: qsTr("Recherche"), icon: "travel_explore_rounded", location: "/search", colour: "#FF66D6A8" },
                { label: qsTr("Tessel"), icon: "groups_outlined", location: "/tessel", colour: "#FFFFB85C" }
            ]
            // Outer ids read in here are fine at run time; Qt 6.4's qmllint flags each one.
            // qmllint disable unqualified
            delegate: AbstractButton {
                id: tile
                required property var modelData

                objectName: "quickAction_" + modelData.label
                width: actions.tileWidth
                implicitHeight: 60
                leftPadding: 16
                rightPadding: 16
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Accessible.name: modelData.label
                Keys.onReturnPressed: tile.clicked()
                Keys.onEnterPressed: tile.clicked()
                onClicked: App.router.go(modelData.location)

                PointingCursor {}

                background: Rectangle {
                    radius: 14
                    color: App.theme.surfaceContainerHighest.a > 0 ? App.theme.surfaceContainerHighest : App.theme.surface
                    border.width: tile.visualFocus ? 2 : 0
                    border.color: App.theme.primary

                    Rectangle {
                        anchors.fill: parent
                        radius: parent.radius
                        color: App.theme.onSurface
                        opacity: tile.down ? 0.10 : tile.hovered ? 0.05 : 0
                    }
                }

                contentItem: RowLayout {
                    spacing: 10

                    AppIcon {
                        Layout.preferredWidth: 24
                        Layout.preferredHeight: 24
                        name: tile.modelData.icon
                        color: tile.modelData.colour
                    }
                    Label {
                        Layout.fillWidth: true
                        text: tile.modelData.label
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: App.theme.styles.bodyMedium.size
                        font.weight: 600
                        color: App.theme.onSurface
                    }
                }
            }
            // qmllint enable unqualified
        }
    }
}
