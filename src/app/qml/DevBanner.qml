import QtQuick
import QtQuick.Controls

// The "DEV" ribbon across the top-left corner of the window.
Item {
    id: banner

    property color color: "#A78BFA"

    width: 80
    height: 80
    enabled: false

    Rectangle {
        // A band 80 wide and 12 high whose centre sits 34 below the corner, turned -45° about
        // the corner.
        x: -40
        y: 28
        width: 80
        height: 12
        // See-through, so that what lies under the corner (a page's back arrow, the start of a
        // title in the narrow layout) still shows.
        color: Qt.alpha(banner.color, 0.6)
        transform: Rotation { origin.x: 40; origin.y: -28; angle: -45 }

        Text {
            anchors.centerIn: parent
            text: "DEV"
            color: "black"
            font.pixelSize: 10
            font.weight: Font.Bold
            font.letterSpacing: 1.0
        }
    }
}
