import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Calyra.App

// The first screen of every start and of every restart of the navigation: fetches the server's
// bootstrap, then syncs the palette, runs the update check and goes on to the home screen.
Rectangle {
    id: splash
    objectName: "splashScreen"

    /// Cleared by the page stack once another screen covers this one.
    property bool shown: true
    readonly property color brand: "#A78BFA"
    readonly property alias controller: controller

    color: "#07101E"
    // The screen stays dark in either theme; its controls must read on it.
    Material.theme: Material.Dark

    SplashController {
        id: controller
        shown: splash.shown
    }

    ColumnLayout {
        id: loadingView
        objectName: "splashLoading"
        visible: controller.view === "loading"
        anchors.centerIn: parent
        spacing: 0

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 96
            implicitHeight: 96
            radius: 48
            color: Qt.alpha(splash.brand, 0.12)
            border.color: Qt.alpha(splash.brand, 0.55)
            border.width: 1

            CalyraLogo {
                anchors.fill: parent
                anchors.margins: 18
                color: splash.brand
            }
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 24
            text: "Calyra"
            color: splash.brand
            font.pixelSize: 28
            font.weight: Font.Bold
            font.letterSpacing: -0.4
        }
        BusyIndicator {
            objectName: "splashSpinner"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 28
            running: loadingView.visible
            Material.accent: splash.brand
        }
    }

    ColumnLayout {
        id: errorView
        objectName: "splashError"
        visible: controller.view === "error"
        anchors.centerIn: parent
        width: Math.min(splash.width - 48, 420)
        spacing: 12

        SplashErrorView {
            Layout.fillWidth: true
            message: controller.errorMessage
            onRetry: controller.retry()
        }
        Button {
            objectName: "offlineButton"
            visible: controller.errorKind === "network"
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("Continuer hors ligne")
            font.capitalization: Font.MixedCase
            Material.background: Qt.alpha(splash.brand, 0.24)
            Material.foreground: "#F4F2FF"
            onClicked: App.router.go("/home")
        }
        Button {
            objectName: "signInButton"
            visible: controller.errorKind === "unauthorized"
            Layout.alignment: Qt.AlignHCenter
            highlighted: true
            text: qsTr("Se connecter")
            font.capitalization: Font.MixedCase
            onClicked: App.router.go("/login")
        }
    }
}
