import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calyra.App

// The first five tracks of the list, one rounded row each; a tap on a row or its play button
// plays the whole list from that row.
ColumnLayout {
    id: panel

    /// The full track list.
    required property TrackListModel tracks

    signal play(int index)

    objectName: "recentPanel"
    spacing: 0

    Label {
        Layout.fillWidth: true
        text: qsTr("Ajouts récents")
        elide: Text.ElideRight
        font: App.theme.styles.titleLarge.font
        color: App.theme.styles.titleLarge.color
    }

    Repeater {
        model: LeadingRowsModel {
            sourceModel: panel.tracks
            limit: 5
        }
        // Outer ids read in here are fine at run time; Qt 6.4's qmllint flags each one.
        // qmllint disable unqualified
        delegate: AbstractButton {
            id: row
            required property int index
            required property string title
            required property string artist

            objectName: "recentRow" + index
            Layout.fillWidth: true
            Layout.topMargin: index === 0 ? 10 : 8
            implicitHeight: Math.max(52, implicitContentHeight + topPadding + bottomPadding)
            leftPadding: 5
            rightPadding: 4
            topPadding: 5
            bottomPadding: 5
            hoverEnabled: true
            focusPolicy: Qt.StrongFocus
            Accessible.name: row.title
            Keys.onReturnPressed: row.clicked()
            Keys.onEnterPressed: row.clicked()
            onClicked: panel.play(row.index)

            PointingCursor {}

            background: Rectangle {
                radius: 14
                color: App.theme.surfaceContainerHighest.a > 0 ? App.theme.surfaceContainerHighest : App.theme.surface
                border.width: row.visualFocus ? 2 : 0
                border.color: App.theme.primary

                Rectangle {
                    anchors.fill: parent
                    radius: parent.radius
                    color: App.theme.onSurface
                    opacity: row.down ? 0.10 : row.hovered ? 0.05 : 0
                }
            }

            contentItem: RowLayout {
                spacing: 12

                TrackArtwork {
                    size: 42
                    radius: 9
                    address: Covers.trackAddress(panel.tracks, row.index)
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2

                    Label {
                        Layout.fillWidth: true
                        text: row.title
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: App.theme.styles.bodyMedium.size
                        font.weight: 600
                        color: App.theme.onSurface
                    }
                    Label {
                        Layout.fillWidth: true
                        text: row.artist
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font: App.theme.styles.bodySmall.font
                        color: App.theme.styles.bodySmall.color
                    }
                }
                HomeIconButton {
                    objectName: "recentPlay" + row.index
                    iconName: "play_arrow_rounded"
                    tip: qsTr("Lire %1").arg(row.title)
                    onClicked: panel.play(row.index)
                }
            }
        }
        // qmllint enable unqualified
    }
}
