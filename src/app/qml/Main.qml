import QtQuick
import QtQuick.Controls

ApplicationWindow {
    id: window
    title: "Calyra"
    visible: false
    minimumWidth: 800
    minimumHeight: 600

    Label {
        anchors.centerIn: parent
        text: "Calyra"
    }
}
