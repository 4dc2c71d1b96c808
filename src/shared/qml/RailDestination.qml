import QtQuick
import QtQuick.Controls
import Calyra.App

// One destination of the navigation rail: the icon in its indicator, and the label beside it
// when the rail is extended.
AbstractButton {
    id: destination

    property bool extended: true
    property string label
    property string iconName
    property string selectedIconName
    property bool selected: false

    implicitHeight: 56
    hoverEnabled: true
    focusPolicy: Qt.TabFocus

    Accessible.name: label

    contentItem: Item {
        Row {
            x: destination.extended ? 16 : (parent.width - 56) / 2
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12

            Rectangle {
                width: 56
                height: 32
                radius: 16
                anchors.verticalCenter: parent.verticalCenter
                color: destination.selected
                       ? App.theme.navigationIndicator
                       : (destination.hovered ? Qt.alpha(App.theme.onSurface, 0.06) : "transparent")

                FocusRing {
                    shown: destination.visualFocus
                    radius: parent.radius + 3
                }
                AppIcon {
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                    name: destination.selected ? destination.selectedIconName : destination.iconName
                    color: destination.selected ? App.theme.railSelected : App.theme.railUnselected
                }
            }

            Label {
                visible: destination.extended
                // To the button's right edge.
                width: destination.availableWidth - 16 - 56 - 12
                anchors.verticalCenter: parent.verticalCenter
                text: destination.label
                elide: Text.ElideRight
                font.pixelSize: 12
                font.weight: destination.selected ? Font.DemiBold : Font.Normal
                color: destination.selected ? App.theme.railSelected : App.theme.railUnselected
            }
        }
    }

    background: null
}
