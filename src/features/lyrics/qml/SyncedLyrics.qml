import QtQuick
import QtQuick.Controls
import Calyra.App

// Time-coded lyrics: the line being sung stands out and is scrolled into view as playback goes
// on. Only a change of that line moves or restyles anything.
ListView {
    id: list

    /// The LyricsSource whose lines these are.
    property LyricsSource source
    property var lines: []
    /// The line last scrolled to; -1 before the first timed line.
    property int activeIndex: -1

    // Reading `lines` makes new lyrics count as a change even while the position stands still.
    readonly property int indexAtPosition: visible && source && lines.length >= 0
                                           ? source.activeIndexAt(TransportControls.positionMs) : activeIndex

    /// The style change under way: the line lighting up, the one fading back, and how far it has
    /// gone from 0 to 1. One value, so that no line shows a state in between while it changes.
    property var lineStyle: ({ active: -1, previous: -1, progress: 1 })

    function scrollToActive(index) {
        transition.scrolls = false
        if (index < 0 || height <= 0)
            return
        const extent = Math.max(0, contentHeight + topMargin + bottomMargin - height)
        transition.from = contentY
        transition.to = originY - topMargin + source.scrollOffsetFor(index, extent)
        transition.scrolls = transition.to !== transition.from
    }

    onIndexAtPositionChanged: {
        if (indexAtPosition === activeIndex)
            return
        const previous = activeIndex
        activeIndex = indexAtPosition
        lineStyle = { active: activeIndex, previous: previous, progress: 0 }
        scrollToActive(activeIndex)
        transition.begin()
    }
    onMovementStarted: transition.scrolls = false

    objectName: "syncedLyrics"
    clip: true
    topMargin: 16
    bottomMargin: 16
    boundsBehavior: Flickable.StopAtBounds
    model: lines
    ScrollBar.vertical: ThinScrollBar {}

    // The scroll (300 ms, ease-out) and the style change (220 ms) in steps of 40 ms: the software
    // renderer then draws 8 frames for a line change instead of about 18 at the display's rate.
    // The scroll takes whole pixels, so its slow end adds no frame for a move nobody sees.
    Timer {
        id: transition

        property real from: 0
        property real to: 0
        property bool scrolls: false
        property real startedAt: 0

        function begin() {
            startedAt = Date.now()
            restart()
        }

        function step() {
            const elapsed = Date.now() - startedAt
            const style = list.lineStyle
            if (style.progress < 1)
                list.lineStyle = { active: style.active, previous: style.previous, progress: Math.min(1, elapsed / 220) }
            if (scrolls) {
                const t = Math.min(1, elapsed / 300)
                const eased = 1 - Math.pow(1 - t, 3)
                list.contentY = t < 1 ? Math.round(from + (to - from) * eased) : to
                scrolls = t < 1
            }
            if (!scrolls && list.lineStyle.progress >= 1)
                stop()
        }

        interval: 40
        repeat: true
        onTriggered: step()
    }

    // Outer ids read in here are fine at run time; Qt 6.4's qmllint flags each one.
    // qmllint disable unqualified
    delegate: Label {
        id: line
        required property string modelData
        required property int index
        readonly property bool active: index === list.activeIndex
        readonly property var style: active ? App.theme.styles.titleMedium : App.theme.styles.bodyLarge
        // 1 on the active line, 0 on the others, in between while the style changes. Colour and
        // opacity follow it; the font changes at once, as a font in between would lay the text
        // out again at every step.
        readonly property real emphasis: index === list.lineStyle.active ? list.lineStyle.progress
                                         : index === list.lineStyle.previous ? 1 - list.lineStyle.progress : 0
        readonly property color restColor: App.theme.onSurface
        readonly property color activeColor: App.theme.primary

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
        color: emphasis >= 1 ? activeColor
             : emphasis <= 0 ? restColor
             : Qt.rgba(restColor.r + (activeColor.r - restColor.r) * emphasis,
                       restColor.g + (activeColor.g - restColor.g) * emphasis,
                       restColor.b + (activeColor.b - restColor.b) * emphasis,
                       restColor.a + (activeColor.a - restColor.a) * emphasis)
        opacity: 0.55 + 0.45 * emphasis
    }
    // qmllint enable unqualified
}
