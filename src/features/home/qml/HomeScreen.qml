import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calyra.App

// The first page after start-up: a greeting, one track put forward, the latest additions,
// shortcuts into the application and albums to discover, all from the catalogue's two lists in
// the server's order. Only the track list decides which body shows. Transparent, so the shell's
// background shows through.
Item {
    id: screen

    /// The width of the whole window, not the page's: from 900 on the content is laid out wide.
    property real windowWidth: Window.width

    objectName: "homeScreen"

    TrackListSource {
        id: trackSource
        objectName: "homeTracks"
    }
    AlbumListSource {
        id: albumSource
        objectName: "homeAlbums"
    }
    JointRefresh {
        id: pageRefresh
        objectName: "homeRefresh"
        sources: [trackSource, albumSource]
    }

    FocusFollower {
        flickable: page
    }

    Flickable {
        id: page
        objectName: "homePage"
        anchors.fill: parent
        clip: true
        // Vertical even when the content is short, so that it can always be pulled to refresh.
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragAndOvershootBounds
        contentWidth: width
        contentHeight: column.implicitHeight + column.y + 28

        ScrollBar.vertical: ThinScrollBar {
            objectName: "homeScrollBar"
        }

        ColumnLayout {
            id: column
            x: Math.round((page.width - width) / 2)
            y: 16
            width: Math.max(0, Math.min(page.width - 40, 1180))
            spacing: 24

            HomeHeader {
                Layout.fillWidth: true
                onSearchRequested: App.router.go("/search")
                onProfileRequested: App.router.go("/settings")
            }

            Loader {
                id: body
                objectName: "homeBody"
                Layout.fillWidth: true
                sourceComponent: trackSource.failed ? errorBody : trackSource.ready ? contentBody : loadingBody
            }
        }
    }

    PullToRefresh {
        flickable: page
        refreshing: pageRefresh.refreshing
        onRefreshRequested: pageRefresh.refresh()
    }

    Component {
        id: loadingBody
        HomeLoading {}
    }
    // Outer ids read in here are fine at run time; Qt 6.4's qmllint flags each one.
    // qmllint disable unqualified
    Component {
        id: errorBody
        HomeError {
            onRetry: trackSource.invalidate()
        }
    }
    Component {
        id: contentBody
        HomeContent {
            tracks: trackSource.model
            albums: albumSource.model
            wide: screen.windowWidth >= 900
            onPlay: (index) => Playback.playFromList(trackSource.model, index)
        }
    }
    // qmllint enable unqualified

    DrawnMark {
        screen: "home"
        when: trackSource.ready && trackSource.model.count > 0
    }
}
