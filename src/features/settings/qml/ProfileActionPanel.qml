import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calyra.App

// The profile's shortcuts: one row each, tapping it opens its page.
Rectangle {
    id: panel

    objectName: "profileActions"
    implicitHeight: rows.implicitHeight
    radius: 16
    color: App.theme.surfaceContainerHighest

    readonly property var actions: [
        { icon: "favorite_border_rounded", label: qsTr("Favoris"), location: "/library" },
        { icon: "graphic_eq_rounded", label: qsTr("Tessel"), location: "/tessel" }
    ]

    ColumnLayout {
        id: rows
        width: parent.width
        spacing: 0

        // Outer ids read in here are fine at run time; Qt 6.4's qmllint flags each one.
        // qmllint disable unqualified
        Repeater {
            model: panel.actions

            AbstractButton {
                id: row

                required property var modelData
                required property int index

                objectName: "profileAction_" + modelData.label
                Layout.fillWidth: true
                implicitHeight: Math.max(56, implicitContentHeight + 16)
                focusPolicy: Qt.StrongFocus
                text: modelData.label
                onClicked: App.router.go(modelData.location)
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()

                // Drawn here rather than by the style; only the panel's outer corners are
                // rounded, the rest is clipped square.
                background: Item {
                    clip: true

                    Rectangle {
                        readonly property real above: row.index === 0 ? 0 : 16
                        readonly property real below: row.index === panel.actions.length - 1 ? 0 : 16
                        y: -above
                        width: parent.width
                        height: parent.height + above + below
                        radius: 16
                        color: App.theme.onSurface
                        opacity: row.down ? 0.12 : row.hovered || row.visualFocus ? 0.06 : 0
                    }
                    FocusRing {
                        shown: row.visualFocus
                        anchors.margins: 2
                        radius: 14
                    }
                }

                contentItem: RowLayout {
                    spacing: 16

                    AppIcon {
                        Layout.leftMargin: 16
                        Layout.preferredWidth: 24
                        Layout.preferredHeight: 24
                        name: row.modelData.icon
                        color: App.theme.listTileIcon
                    }
                    Label {
                        Layout.fillWidth: true
                        text: row.modelData.label
                        elide: Text.ElideRight
                        font: App.theme.styles.bodyLarge.font
                        color: App.theme.styles.bodyLarge.color
                    }
                    AppIcon {
                        Layout.rightMargin: 16
                        Layout.preferredWidth: 24
                        Layout.preferredHeight: 24
                        name: "chevron_right_rounded"
                        color: App.theme.listTileIcon
                    }
                }
            }
        }
        // qmllint enable unqualified
    }
}
