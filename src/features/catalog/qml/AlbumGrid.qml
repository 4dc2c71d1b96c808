import QtQuick
import QtQuick.Controls
import Calyra.App

// The albums as a grid whose number of columns follows the width it has; cells are 16 apart
// and 0.78 as wide as they are high. Pull down to refresh.
GridView {
    id: grid

    required property AlbumListSource source
    readonly property real spacing: 16
    // The width the cells share: 16 are kept free on either side.
    readonly property real availableWidth: width - 2 * spacing
    readonly property int columns: grid.columnsFor(availableWidth)

    function columnsFor(width) {
        if (width >= 1400)
            return 6
        if (width >= 1080)
            return 5
        if (width >= 760)
            return 4
        if (width >= 520)
            return 3
        return 2
    }

    objectName: "albumGrid"
    clip: true
    // Each cell carries the gap at its right, so the right side needs no margin of its own. A
    // hair less than the exact share keeps rounding from pushing the last column out.
    leftMargin: spacing
    topMargin: spacing
    bottomMargin: spacing
    model: source ? source.model : null
    cellWidth: (availableWidth + spacing) / columns - 0.01
    cellHeight: (cellWidth - spacing) / 0.78 + spacing
    boundsBehavior: Flickable.DragAndOvershootBounds
    ScrollBar.vertical: ThinScrollBar {}

    ListKeyNavigation {
        view: grid
        radius: 16
        onActivated: (index) => grid.itemAtIndex(index).open()
    }

    // Outer ids read in here are fine at run time; Qt 6.4's qmllint flags each one.
    // qmllint disable unqualified
    delegate: Item {
        id: cell
        required property int index
        required property var model
        required property string title
        required property string artist

        width: grid.cellWidth
        height: grid.cellHeight

        function open() {
            tile.open()
        }

        AlbumTile {
            id: tile
            focusPolicy: Qt.ClickFocus
            width: grid.cellWidth - grid.spacing
            height: grid.cellHeight - grid.spacing
            albums: grid.model
            row: cell.index
            albumId: cell.model.id
            title: cell.title
            artist: cell.artist
        }
    }
    // qmllint enable unqualified

    PullToRefresh {
        flickable: grid
        refreshing: grid.source !== null && grid.source.refreshing
        onRefreshRequested: grid.source.refresh()
    }
}
