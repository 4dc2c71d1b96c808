import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Calyra.App

// The window and the root of the interface: the routed screens with the theme in force and the
// DEV banner for development servers. Shown by C++ once its geometry is set, so it never flashes
// at a default place.
ApplicationWindow {
    id: window

    readonly property Theme theme: App.theme

    title: "Calyra"
    visible: false
    minimumWidth: 800
    minimumHeight: 600
    color: theme ? theme.scaffoldBackground : "#07101E"

    Material.theme: theme && !theme.dark ? Material.Light : Material.Dark
    Material.accent: theme ? theme.primary : "#A78BFA"
    Material.primary: theme ? theme.primary : "#A78BFA"
    Material.background: theme ? theme.scaffoldBackground : "#07101E"
    Material.foreground: theme ? theme.textColor : "#F4F2FF"

    // By address rather than by type: the screens' types then load once the settings are read,
    // after the first frame, instead of before the window exists.
    Loader {
        objectName: "routerView"
        anchors.fill: parent
        active: App.ready
        source: "../../shared/qml/RouterView.qml"
    }

    // Called once the first frame is on screen: the first screens' types then load on the QML
    // loader thread while the settings and keyring are read, so building them once those are in
    // does not wait for them. Sooner, that thread would hold up the first frame.
    property var warmTypes: []
    function warmFirstScreens() {
        if (window.warmTypes.length === 0)
            window.warmTypes = [
                "../../shared/qml/RouterView.qml",
                "../../features/bootstrap/qml/SplashScreen.qml",
                "../../features/home/qml/HomeScreen.qml"
            ].map(address => Qt.createComponent(address, Component.Asynchronous))
    }

    DevBanner {
        visible: App.devServer
        color: window.theme ? window.theme.accent : "#A78BFA"
    }

    // The menus, dialogs and message bar follow their controllers' state, so they can come late:
    // built a moment after the splash has given way, they no longer hold up the first screen's
    // content (about 25 ms of the UI thread). The one thing the splash itself waits for is the
    // update prompt's answer, so an update on offer builds them at once.
    Loader {
        id: overlay
        objectName: "overlayLayer"
        // Set once; App.ready still takes the layer down before the services go at the end.
        property bool due: false
        readonly property bool promptAsked: Updates.controller !== null && Updates.controller.promptOpen
        anchors.fill: parent
        active: due && App.ready
        source: "OverlayLayer.qml"
        onPromptAskedChanged: if (promptAsked) due = true
    }

    Timer {
        running: !overlay.due && App.ready && App.router.routeName !== "splash"
        interval: 300
        onTriggered: overlay.due = true
    }

    // Built only while there is a notice: its controls would otherwise cost the first frame.
    Loader {
        active: App.notice.length > 0
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 96
        width: Math.min(parent.width - 48, 560)
        sourceComponent: Pane {
            objectName: "notice"
            Material.elevation: 6

            Row {
                spacing: 12
                width: parent.width

                Label {
                    objectName: "noticeText"
                    width: parent.width - dismiss.width - parent.spacing
                    anchors.verticalCenter: parent.verticalCenter
                    wrapMode: Text.WordWrap
                    text: App.notice
                }
                Button {
                    id: dismiss
                    objectName: "noticeDismiss"
                    flat: true
                    text: qsTr("OK")
                    font.capitalization: Font.MixedCase
                    onClicked: App.notice = ""
                }
            }
        }
    }
}
