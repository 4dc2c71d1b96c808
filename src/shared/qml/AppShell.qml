import QtQml
import QtQuick
import QtQuick.Controls
import Calyra.App

// The frame around the main screens: the navigation rail on wide or landscape windows, the
// bottom bar otherwise, the page stack of the shell's routes, and the mini player under every
// page but the full player.
Item {
    id: shell

    /// The destination lit for the location shown.
    readonly property int index: App.router.destinationIndex
    readonly property bool rail: ResponsiveBreakpoints.useRailNavigation(shell.width, shell.height)
    readonly property bool extendedRail: ResponsiveBreakpoints.extendedRail(shell.width)
    readonly property bool miniPlayerShown: !App.router.path.startsWith("/player")

    function navigate(destinationIndex) {
        App.router.go(App.router.destinations[destinationIndex].location)
    }

    // Ctrl+F: the search screen with its field ready for typing, also when it is already shown.
    function openSearch() {
        App.router.go("/search")
        const page = pages.currentItem as RoutePage
        if (page && page.routeName === "search" && page.screen)
            (page.screen as SearchScreen).focusField()
    }

    // Transport keys act on every page, but never on what is being typed; Space also leaves a
    // focused button to press itself.
    function transportKeysFree(space) {
        const item = Window.activeFocusItem
        if (!item)
            return true
        if ("cursorPosition" in item && "selectByMouse" in item)
            return false
        return !(space && "checkable" in item && "autoRepeat" in item)
    }

    function openPlayer() {
        if (!App.router.path.startsWith("/player"))
            App.router.pushNamed("player")
    }

    // Pages leave with a transition; what they do on a timer must stop as soon as they go.
    function markClosing(operation) {
        if (operation === Router.Push)
            return
        // A pop takes the top page; a replace takes them all.
        const first = operation === Router.Pop ? pages.depth - 1 : 0
        for (let i = first; i < pages.depth; ++i) {
            const page = pages.get(i, StackView.DontLoad)
            if (page)
                page.closing = true
        }
    }

    function pageProperties() {
        return {
            location: App.router.location,
            routeName: App.router.routeName,
            params: App.router.params
        }
    }

    ShellBackground {
        anchors.fill: parent
        dark: App.theme.dark
    }

    DesktopNavigation {
        id: railNavigation
        visible: shell.rail
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        extended: shell.extendedRail
        selectedIndex: shell.index
        onSelected: (destinationIndex) => shell.navigate(destinationIndex)
    }

    Item {
        id: content
        anchors.left: shell.rail ? railNavigation.right : parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: shell.rail ? parent.bottom : bottomNavigation.top

        SmoothStackView {
            id: pages
            objectName: "shellPages"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: miniPlayerSlot.top
            clip: true
        }

        // The mini player goes here.
        Item {
            id: miniPlayerSlot
            objectName: "miniPlayerSlot"
            visible: shell.miniPlayerShown
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            // Not childrenRect: it follows the bar's geometry while the bar follows the slot's.
            height: visible ? miniPlayer.implicitHeight : 0

            BuiltOnDemand {
                id: miniPlayer
                width: parent.width
                wanted: Playback.hasMediaItem
                // By address: until something plays, its type is not loaded either.
                source: "../../features/player/qml/MiniPlayerBar.qml"
            }
        }
    }

    BuiltOnDemand {
        id: bottomNavigation
        wanted: !shell.rail
        visible: !shell.rail
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: visible ? implicitHeight : 0
        sourceComponent: BottomNavigation {
            selectedIndex: shell.index // qmllint disable unqualified
            onSelected: (destinationIndex) => shell.navigate(destinationIndex) // qmllint disable unqualified
        }
    }

    // Ctrl+1 … Ctrl+5 open the destinations in the order they are shown.
    // Outer ids read in here are fine at run time; Qt 6.4's qmllint flags each one.
    // qmllint disable unqualified
    Instantiator {
        model: App.router.destinations
        delegate: Shortcut {
            required property int index
            sequence: "Ctrl+" + (index + 1)
            onActivated: shell.navigate(index)
        }
    }
    // qmllint enable unqualified

    Shortcut {
        sequence: "Ctrl+F"
        onActivated: shell.openSearch()
    }

    // The position ticks only while the window shows something.
    Binding {
        target: TransportControls
        property: "watched"
        value: shell.Window.visibility !== Window.Minimized && shell.Window.visibility !== Window.Hidden
    }

    Shortcut {
        sequence: "Space"
        enabled: shell.transportKeysFree(true)
        onActivated: TransportControls.togglePlayPause()
    }
    Shortcut {
        sequence: "Ctrl+Right"
        enabled: shell.transportKeysFree(false)
        onActivated: TransportControls.next()
    }
    Shortcut {
        sequence: "Ctrl+Left"
        enabled: shell.transportKeysFree(false)
        onActivated: TransportControls.previous()
    }
    Shortcut {
        sequence: "Shift+Right"
        enabled: shell.transportKeysFree(false)
        onActivated: TransportControls.seekBy(10000)
    }
    Shortcut {
        sequence: "Shift+Left"
        enabled: shell.transportKeysFree(false)
        onActivated: TransportControls.seekBy(-10000)
    }
    Shortcut {
        sequence: "Ctrl+L"
        enabled: shell.transportKeysFree(false)
        onActivated: shell.openPlayer()
    }

    Component {
        id: pageComponent
        RoutePage {}
    }

    // Pages load their screen's type when first shown; the others load in the background once
    // the first page is up, so that going to one for the first time does not wait for it. Not
    // the sign-in screen, which only shows once the shell has gone, nor the error page, which is
    // rare: their types would stay for the whole run (0.4 MiB).
    property var warmScreens: []
    Timer {
        interval: 1000
        running: pages.depth > 0 && shell.warmScreens.length === 0
        onTriggered: {
            const page = pages.currentItem
            if (page)
                shell.warmScreens = Object.keys(page.screenFiles).filter(name => name !== "login" && name !== "").map(
                    name => Qt.createComponent(page.screenUrl(name), Component.Asynchronous))
        }
    }

    Component.onCompleted: {
        if (App.router.inShell)
            pages.push(pageComponent, pageProperties(), StackView.Immediate)
    }

    Connections {
        target: App.router
        function onNavigated(operation) {
            if (!App.router.inShell)
                return
            if (pages.depth === 0) {
                pages.push(pageComponent, shell.pageProperties(), StackView.Immediate)
                return
            }
            shell.markClosing(operation)
            switch (operation) {
            case Router.Push:
                pages.push(pageComponent, shell.pageProperties())
                break
            case Router.Pop:
                pages.pop()
                break
            default:
                pages.replace(null, pageComponent, shell.pageProperties())
                break
            }
        }
    }
}
