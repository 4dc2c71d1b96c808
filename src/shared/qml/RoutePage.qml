import QtQuick
import QtQuick.Controls
import Calyra.App

// One location's page in a stack: the screen of its route, built with the route's parameters.
// A focus scope, so that the stack focusing the page gives the keyboard to what its screen chose.
FocusScope {
    id: page

    required property string location
    required property string routeName
    required property var params

    /// True while this page is the one its stack shows (also while it comes in).
    readonly property bool shown: StackView.status === StackView.Active || StackView.status === StackView.Activating
    /// Set by the shell once navigation has taken this page off the stack, while it may still be
    /// leaving on screen.
    property bool closing: false
    /// The route's screen.
    readonly property Item screen: loader.item

    readonly property var titles: ({
        "home": qsTr("Accueil"),
        "catalog": qsTr("Explorer"),
        "track-detail": qsTr("Titre"),
        "album-detail": qsTr("Album"),
        "search": qsTr("Recherche"),
        "library": qsTr("Bibliothèque"),
        "playlist-detail": qsTr("Playlist"),
        "settings": qsTr("Profil"),
        "tessel": qsTr("Tessel"),
        "player": qsTr("Lecteur")
    })

    function screenFor(name) {
        switch (name) {
        case "splash": return splashScreen
        case "login": return loginScreen
        case "home": return homeScreen
        case "tessel": return tesselScreen
        case "catalog": return catalogScreen
        case "album-detail": return albumScreen
        case "track-detail": return trackScreen
        case "search": return searchScreen
        case "settings": return settingsScreen
        case "library": return libraryScreen
        case "playlist-detail": return playlistScreen
        case "player": return playerScreen
        case "": return errorPage
        default: return placeholder
        }
    }

    Loader {
        id: loader
        anchors.fill: parent
        focus: true
        sourceComponent: page.screenFor(page.routeName)
    }

    Component {
        id: splashScreen
        SplashScreen { shown: page.shown }
    }
    Component {
        id: loginScreen
        LoginScreen {}
    }
    Component {
        id: homeScreen
        HomeScreen {}
    }
    Component {
        id: tesselScreen
        TesselScreen {}
    }
    Component {
        id: catalogScreen
        CatalogScreen {}
    }
    Component {
        id: albumScreen
        AlbumDetailScreen { albumId: page.params.id }
    }
    Component {
        id: trackScreen
        TrackDetailScreen { trackId: page.params.id }
    }
    Component {
        id: searchScreen
        SearchScreen {
            shown: page.shown
            closing: page.closing
        }
    }
    Component {
        id: settingsScreen
        SettingsScreen { shown: page.shown }
    }
    Component {
        id: libraryScreen
        LibraryScreen { shown: page.shown }
    }
    Component {
        id: playlistScreen
        PlaylistDetailScreen {
            playlistId: page.params.id
            shown: page.shown
        }
    }
    Component {
        id: playerScreen
        FullPlayerScreen {}
    }
    Component {
        id: errorPage
        RouteErrorPage { location: page.location }
    }
    Component {
        id: placeholder
        PlaceholderPage { title: page.titles[page.routeName] ?? page.routeName }
    }
}
