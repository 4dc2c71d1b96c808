import QtQuick
import Calyra.App

// An icon that grows in from nothing each time it changes (play ↔ pause); still otherwise.
AppIcon {
    id: icon

    // Runs only when the icon changes.
    onNameChanged: popIn.restart()

    NumberAnimation on scale {
        id: popIn
        running: false
        from: 0
        to: 1
        duration: 180
        easing.type: Easing.OutCubic
    }
}
