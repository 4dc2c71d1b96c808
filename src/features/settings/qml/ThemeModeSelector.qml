import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calyra.App

// The three theme choices as chips; the one in force is selected. Choosing one reports it,
// also when it is already selected.
Flow {
    id: selector

    /// The mode in force: "light", "dark" or "system".
    property string mode

    signal chosen(string mode)

    spacing: 8

    // Outer ids read in here are fine at run time; Qt 6.4's qmllint flags each one.
    // qmllint disable unqualified
    Repeater {
        model: [
            { mode: "light", icon: "light_mode_outlined", label: qsTr("Clair") },
            { mode: "dark", icon: "dark_mode_outlined", label: qsTr("Sombre") },
            { mode: "system", icon: "brightness_auto_outlined", label: qsTr("Auto") }
        ]

        AbstractButton {
            id: chip

            required property var modelData
            readonly property bool selected: selector.mode === modelData.mode

            objectName: "themeChip_" + modelData.mode
            // The row sits 12 in from either side, as the chip is only as wide as it needs.
            leftPadding: 12
            rightPadding: 12
            implicitWidth: implicitContentWidth + leftPadding + rightPadding
            implicitHeight: 32
            focusPolicy: Qt.StrongFocus
            text: modelData.label
            onClicked: selector.chosen(modelData.mode)
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()

            Accessible.role: Accessible.RadioButton
            Accessible.checked: selected

            background: Rectangle {
                radius: 8
                color: chip.selected ? Qt.alpha(App.theme.primary, 0.22) : "transparent"
                border.width: chip.selected ? 0 : 1
                border.color: App.theme.outlinedButtonBorder

                Rectangle {
                    anchors.fill: parent
                    radius: parent.radius
                    color: App.theme.onSurface
                    opacity: chip.down ? 0.12 : chip.hovered || chip.visualFocus ? 0.08 : 0
                }
                FocusRing {
                    shown: chip.visualFocus
                    radius: parent.radius + 3
                }
            }

            contentItem: Row {
                spacing: 8

                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 18
                    height: 18
                    name: chip.modelData.icon
                    color: chip.selected ? App.theme.primary : App.theme.onSurface
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: chip.modelData.label
                    font: App.theme.styles.labelLarge.font
                    color: App.theme.onSurface
                }
            }
        }
    }
    // qmllint enable unqualified
}
