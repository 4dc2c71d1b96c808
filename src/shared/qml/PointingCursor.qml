import QtQuick

// The hand cursor over a clickable item. A MouseArea that takes no button rather than a
// HoverHandler: with a pointer handler inside, a button in Qt 6.4 takes a right click as a click.
MouseArea {
    anchors.fill: parent
    acceptedButtons: Qt.NoButton
    cursorShape: Qt.PointingHandCursor
}
