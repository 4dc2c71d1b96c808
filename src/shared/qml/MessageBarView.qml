import QtQuick
import QtQuick.Controls
import Calyra.App

// The window's message bar: the current message of MessageBar, at the bottom, over everything.
// Playback failures come here too, whichever screen is shown.
Pane {
    id: bar

    objectName: "messageBar"
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.bottomMargin: 24
    width: Math.min(parent ? parent.width - 32 : 560, 560)
    z: 1000
    padding: 14
    leftPadding: 16
    rightPadding: 16
    visible: opacity > 0
    opacity: MessageBar.shown ? 1 : 0

    Behavior on opacity {
        NumberAnimation { duration: 180 }
    }

    // The inverse of the page: on-surface as the bar, surface as its text.
    background: Rectangle {
        radius: 8
        color: App.theme.onSurface
    }

    contentItem: Label {
        objectName: "messageText"
        text: MessageBar.text
        wrapMode: Text.WordWrap
        font: App.theme.styles.bodyMedium.font
        color: App.theme.surface
    }

    TapHandler {
        onTapped: MessageBar.dismiss()
    }

    PlaybackErrorMessages {}
}
