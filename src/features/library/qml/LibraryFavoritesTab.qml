import QtQuick
import QtQuick.Controls
import Calyra.App

// The favourite tracks; a tap plays the favourites from that row. Pull down to refresh.
Item {
    id: tab

    /// The screen the rows are on, for their context menus.
    property Item screen: null

    objectName: "favoritesPage"

    FavoritesSource {
        id: favorites
    }

    AsyncValueWidget {
        anchors.fill: parent
        source: favorites
        retryable: true

        Label {
            objectName: "noFavorites"
            anchors.centerIn: parent
            visible: favorites.model.count === 0
            text: qsTr("Aucun favori pour l'instant.")
            font: App.theme.styles.bodyLarge.font
            color: App.theme.styles.bodyLarge.color
        }

        ListView {
            id: list
            objectName: "favoritesList"
            anchors.fill: parent
            visible: favorites.model.count > 0
            clip: true
            topMargin: 8
            bottomMargin: 16
            model: favorites.model
            boundsBehavior: Flickable.DragAndOvershootBounds

            ScrollBar.vertical: ThinScrollBar {}

            ListKeyNavigation {
                view: list
                onActivated: (index) => Playback.playFromList(favorites.model, index)
            }

            // Outer ids read in here are fine at run time; Qt 6.4's qmllint flags each one.
            // qmllint disable unqualified
            delegate: Item {
                id: entry
                required property int index
                required property var model

                width: list.width
                height: tile.implicitHeight

                TrackListTile {
                    id: tile
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(list.width - 32, 980)
                    trackList: favorites.model
                    row: entry.index
                    trackId: entry.model.id
                    title: entry.model.title
                    artist: entry.model.artist
                    durationMs: entry.model.durationMs
                    durationText: entry.model.durationText
                    screen: tab.screen
                    focusPolicy: Qt.ClickFocus
                    onTapped: Playback.playFromList(favorites.model, entry.index)
                }
            }
            // qmllint enable unqualified
        }

        PullToRefresh {
            flickable: list
            refreshing: favorites.refreshing
            onRefreshRequested: favorites.refresh()
        }

        DrawnMark {
            screen: "library"
            when: list.visible && list.count > 0
        }
    }
}
