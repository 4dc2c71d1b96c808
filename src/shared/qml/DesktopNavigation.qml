import QtQuick
import QtQuick.Controls
import Calyra.App

// The navigation rail: the badge and title on top, the five destinations grouped towards the
// top, and a footer when extended.
Rectangle {
    id: rail
    objectName: "desktopNavigation"

    property bool extended: true
    property int selectedIndex: 0
    signal selected(int index)

    implicitWidth: extended ? 216 : 88
    width: implicitWidth
    color: Qt.alpha(App.theme.surface, 0.96)

    Rectangle {
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 1
        color: Qt.rgba(1, 1, 1, 0.06)
    }

    Row {
        id: header
        objectName: "railHeader"
        x: rail.extended ? 22 : (rail.width - width) / 2
        y: 22
        spacing: 12

        Rectangle {
            width: 42
            height: 42
            radius: 21
            color: Qt.alpha(App.theme.primary, 0.14)
            border.color: Qt.alpha(App.theme.primary, 0.55)
            border.width: 1

            CalyraLogo {
                anchors.fill: parent
                anchors.margins: 7
                color: App.theme.primary
            }
        }

        Label {
            objectName: "railTitle"
            visible: rail.extended
            anchors.verticalCenter: parent.verticalCenter
            text: "Calyra"
            font.pixelSize: App.theme.styles.titleLarge.size
            font.weight: 800
            font.letterSpacing: -0.4
            color: App.theme.styles.titleLarge.color
        }
    }

    Item {
        id: destinationsArea
        anchors.top: header.bottom
        anchors.topMargin: 20
        anchors.bottom: footer.visible ? footer.top : parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right

        Column {
            id: destinations
            width: parent.width
            // Grouped at -0.55 of the free height (-1 top, 1 bottom).
            y: Math.max(0, (destinationsArea.height - height) * (1 - 0.55) / 2)
            spacing: 4

            // Outer ids read in here are fine at run time; Qt 6.4's qmllint flags each one.
            // qmllint disable unqualified
            Repeater {
                model: App.router.destinations

                delegate: RailDestination {
                    required property var modelData
                    required property int index
                    objectName: "destination_" + index
                    width: destinations.width
                    extended: rail.extended
                    label: modelData.label
                    iconName: modelData.icon
                    selectedIconName: modelData.selectedIcon
                    selected: index === rail.selectedIndex
                    onClicked: rail.selected(index)
                }
            }
            // qmllint enable unqualified
        }
    }

    Label {
        id: footer
        objectName: "railFooter"
        visible: rail.extended
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        text: qsTr("Ta musique, partout.")
        wrapMode: Text.WordWrap
        font: App.theme.styles.bodySmall.font
        color: App.theme.styles.bodySmall.color
    }
}
