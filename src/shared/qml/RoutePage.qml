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
    readonly property Item screen: loader.item as Item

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

    // Screens by address: only the screens shown load their types, so the first page does not
    // wait for all of them (AppShell warms the others up once it is idle).
    readonly property var screenFiles: ({
        "splash": "../../features/bootstrap/qml/SplashScreen.qml",
        "login": "../../features/auth/qml/LoginScreen.qml",
        "home": "../../features/home/qml/HomeScreen.qml",
        "tessel": "../../features/tessel/qml/TesselScreen.qml",
        "catalog": "../../features/catalog/qml/CatalogScreen.qml",
        "album-detail": "../../features/catalog/qml/AlbumDetailScreen.qml",
        "track-detail": "../../features/catalog/qml/TrackDetailScreen.qml",
        "search": "../../features/search/qml/SearchScreen.qml",
        "settings": "../../features/settings/qml/SettingsScreen.qml",
        "library": "../../features/library/qml/LibraryScreen.qml",
        "playlist-detail": "../../features/library/qml/PlaylistDetailScreen.qml",
        "player": "../../features/player/qml/FullPlayerScreen.qml",
        "": "RouteErrorPage.qml"
    })

    function screenUrl(name) {
        return Qt.resolvedUrl(page.screenFiles[name] ?? "PlaceholderPage.qml")
    }

    function screenProperties(name) {
        const shown = Qt.binding(() => page.shown)
        switch (name) {
        case "splash": return { shown: shown }
        case "album-detail": return { albumId: page.params.id }
        case "track-detail": return { trackId: page.params.id }
        case "search": return { shown: shown, closing: Qt.binding(() => page.closing) }
        case "settings": return { shown: shown }
        case "library": return { shown: shown }
        case "playlist-detail": return { playlistId: page.params.id, shown: shown }
        case "": return { location: page.location }
        default:
            return name in page.screenFiles ? {} : { title: page.titles[name] ?? name }
        }
    }

    Loader {
        id: loader
        anchors.fill: parent
        focus: true
        Component.onCompleted: {
            setSource(page.screenUrl(page.routeName), page.screenProperties(page.routeName))
        }
    }
}
