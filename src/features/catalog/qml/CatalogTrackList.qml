import QtQuick
import QtQuick.Controls
import Calyra.App

// The catalogue's tracks, each on a rounded card at most 980 wide, 8 apart; a tap plays the
// whole list from that row, and so does Enter on the row the keys moved to. Pull down to refresh.
ListView {
    id: list

    required property TrackListSource source
    property Item screen: null

    objectName: "trackList"
    clip: true
    spacing: 8
    topMargin: 8
    bottomMargin: 8
    model: source ? source.model : null
    boundsBehavior: Flickable.DragAndOvershootBounds
    ScrollBar.vertical: ThinScrollBar {}

    ListKeyNavigation {
        view: list
        onActivated: (index) => Playback.playFromList(list.model, index)
    }

    // Outer ids read in here are fine at run time; Qt 6.4's qmllint flags each one.
    // qmllint disable unqualified
    delegate: Item {
        id: entry
        required property int index
        required property var model
        required property string title
        required property string artist
        required property var durationMs
        required property string durationText

        width: list.width
        height: card.height

        Rectangle {
            id: card
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(list.width - 32, 980)
            height: tile.implicitHeight
            radius: 14
            color: App.theme.surfaceContainerHighest.a > 0 ? App.theme.surfaceContainerHighest : App.theme.surface

            TrackListTile {
                id: tile
                anchors.fill: parent
                trackList: list.model
                row: entry.index
                trackId: entry.model.id
                title: entry.title
                artist: entry.artist
                durationMs: entry.durationMs
                durationText: entry.durationText
                screen: list.screen
                focusPolicy: Qt.ClickFocus
                onTapped: Playback.playFromList(list.model, entry.index)
            }
        }
    }
    // qmllint enable unqualified

    PullToRefresh {
        flickable: list
        refreshing: list.source !== null && list.source.refreshing
        onRefreshRequested: list.source.refresh()
    }

    DrawnMark {
        screen: "catalog"
        when: list.visible && list.count > 0
    }
}
