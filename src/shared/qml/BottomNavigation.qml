import QtQuick
import QtQuick.Controls
import Calyra.App

// The bottom navigation bar of narrow or portrait windows: five destinations, each an icon in
// its indicator over a label.
Rectangle {
    id: bar
    objectName: "bottomNavigation"

    property int selectedIndex: 0
    signal selected(int index)

    implicitHeight: App.theme.navigationBarHeight
    color: App.theme.navigationBarBackground

    Row {
        anchors.fill: parent

        // Outer ids read in here are fine at run time; Qt 6.4's qmllint flags each one.
        // qmllint disable unqualified
        Repeater {
            model: App.router.destinations

            delegate: AbstractButton {
                id: destination

                required property var modelData
                required property int index
                readonly property bool selected: index === bar.selectedIndex

                objectName: "destination_" + index
                width: bar.width / 5
                height: bar.height
                hoverEnabled: true
                Accessible.name: modelData.label
                onClicked: bar.selected(index)

                contentItem: Item {
                    Column {
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 12
                        spacing: 4

                        Rectangle {
                            width: 64
                            height: 32
                            radius: 16
                            anchors.horizontalCenter: parent.horizontalCenter
                            color: destination.selected
                                   ? App.theme.navigationIndicator
                                   : (destination.hovered ? Qt.alpha(App.theme.onSurface, 0.06) : "transparent")

                            AppIcon {
                                anchors.centerIn: parent
                                width: 24
                                height: 24
                                name: destination.selected ? destination.modelData.selectedIcon : destination.modelData.icon
                                color: destination.selected ? App.theme.navigationSelected : App.theme.navigationUnselectedIcon
                            }
                        }

                        Label {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: destination.modelData.label
                            font.pixelSize: 11
                            font.weight: destination.selected ? Font.Bold : Font.Medium
                            color: destination.selected ? App.theme.navigationSelected : App.theme.navigationUnselectedLabel
                        }
                    }
                }

                background: null
            }
        }
        // qmllint enable unqualified
    }
}
