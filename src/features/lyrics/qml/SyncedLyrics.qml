import QtQuick
import QtQuick.Controls
import Calyra.App

// Time-coded lyrics: the line being sung stands out and is scrolled into view as playback goes
// on. Only a change of that line moves or restyles anything.
ListView {
    id: list

    /// The LyricsSource whose lines these are.
    property QtObject source
    property var lines: []
    /// The line last scrolled to; -1 before the first timed line.
    property int activeIndex: -1

    // Reading `lines` makes new lyrics count as a change even while the position stands still.
    readonly property int indexAtPosition: visible && source && lines.length >= 0
                                           ? source.activeIndexAt(TransportControls.positionMs) : activeIndex

    function scrollToActive(index) {
        if (index < 0 || height <= 0)
            return
        const extent = Math.max(0, contentHeight + topMargin + bottomMargin - height)
        scroll.to = originY - topMargin + source.scrollOffsetFor(index, extent)
        scroll.restart()
    }

    onIndexAtPositionChanged: {
        if (indexAtPosition === activeIndex)
            return
        activeIndex = indexAtPosition
        scrollToActive(activeIndex)
    }

    objectName: "syncedLyrics"
    clip: true
    topMargin: 16
    bottomMargin: 16
    boundsBehavior: Flickable.StopAtBounds
    model: lines
    ScrollBar.vertical: ThinScrollBar {}

    NumberAnimation {
        id: scroll
        target: list
        property: "contentY"
        duration: 300
        easing.type: Easing.OutCubic
    }

    delegate: Label {
        id: line
        required property string modelData
        required property int index
        readonly property bool active: index === list.activeIndex
        readonly property var style: active ? App.theme.styles.titleMedium : App.theme.styles.bodyLarge

        objectName: "lyricLine" + index
        width: ListView.view.width
        leftPadding: 16
        rightPadding: 16
        topPadding: 10
        bottomPadding: 10
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: modelData
        font.family: style.font.family
        font.pixelSize: style.font.pixelSize
        font.weight: active ? Font.Bold : style.font.weight
        color: active ? App.theme.primary : App.theme.onSurface
        opacity: active ? 1 : 0.55

        Behavior on color { ColorAnimation { duration: 220 } }
        Behavior on opacity { NumberAnimation { duration: 220 } }
        Behavior on font.pixelSize { NumberAnimation { duration: 220 } }
    }
}
