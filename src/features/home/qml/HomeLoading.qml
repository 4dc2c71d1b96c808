import QtQuick
import QtQuick.Controls

// The first load of the track list.
Item {
    implicitHeight: 360

    BusyIndicator {
        objectName: "homeLoading"
        anchors.centerIn: parent
        // Built only while loading: it stops, and nothing redraws, once the list is there.
        running: true
    }
}
