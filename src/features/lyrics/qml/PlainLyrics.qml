import QtQuick
import QtQuick.Controls
import Calyra.App

// Lyrics without times: one centred line per line of text.
ListView {
    id: list

    property var lines: []

    objectName: "plainLyrics"
    clip: true
    topMargin: 16
    bottomMargin: 16
    boundsBehavior: Flickable.StopAtBounds
    model: lines
    ScrollBar.vertical: ThinScrollBar {}

    delegate: Label {
        required property string modelData
        width: ListView.view.width
        leftPadding: 16
        rightPadding: 16
        topPadding: 6
        bottomPadding: 6
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: modelData
        font: App.theme.styles.bodyLarge.font
        color: App.theme.onSurface
    }
}
