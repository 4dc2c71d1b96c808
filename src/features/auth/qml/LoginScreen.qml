import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Calyra.App

// Sign-in through the browser, with a way to change the server first. Leaves for the splash
// screen once the sign-in completes.
Rectangle {
    id: login
    objectName: "loginScreen"

    /// The "Changer de serveur" box.
    property bool changeServer: false
    readonly property bool busy: App.sso.busy
    property string lastPhase: ""

    color: "#07101E"
    // The screen stays dark in either theme; its controls must read on it.
    Material.theme: Material.Dark

    Component.onCompleted: lastPhase = App.sso.phase

    // Enter signs in, from the address field too.
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: signInButton.enabled
        onActivated: signInButton.clicked()
    }

    Connections {
        target: App.sso
        function onStateChanged() {
            const phase = App.sso.phase
            const previous = login.lastPhase
            login.lastPhase = phase
            if (phase === "done" && previous !== "done")
                App.router.goNamed("splash")
        }
    }

    FocusFollower {
        flickable: scroller
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ThinScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(420, login.width - 48)
            x: (parent.width - width) / 2
            y: Math.max(24, (parent.height - implicitHeight) / 2)
            spacing: 16

            Image {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 120
                Layout.preferredHeight: 120
                source: "qrc:/qt/qml/Calyra/App/app/assets/images/logo_calyra.png"
                sourceSize.width: 240
                sourceSize.height: 240
                fillMode: Image.PreserveAspectFit
                smooth: true
                mipmap: true
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("Connexion")
                color: "white"
                font.pixelSize: 20
                font.bold: true
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: qsTr("Connecte-toi avec ton compte Pellux pour activer les API Calyra.")
                color: Qt.rgba(1, 1, 1, 0.7)
                font.pixelSize: 14
            }

            Button {
                id: signInButton
                objectName: "signInButton"
                Layout.fillWidth: true
                topPadding: 16
                bottomPadding: 16
                topInset: 0
                bottomInset: 0
                enabled: !login.busy
                onClicked: App.login.signIn(login.changeServer, urlField.text)

                background: Rectangle {
                    radius: App.theme.buttonRadius
                    color: signInButton.enabled ? App.theme.primary : Qt.alpha(App.theme.primary, 0.38)

                    FocusRing {
                        shown: signInButton.visualFocus
                        radius: parent.radius + 3
                    }
                }

                contentItem: RowLayout {
                    spacing: 10

                    Item { Layout.fillWidth: true }
                    Item {
                        implicitWidth: 18
                        implicitHeight: 18

                        AppIcon {
                            anchors.fill: parent
                            visible: !login.busy
                            name: "location_history_outlined"
                            color: App.theme.onPrimary
                        }
                        BusyIndicator {
                            objectName: "signInSpinner"
                            anchors.centerIn: parent
                            width: 18
                            height: 18
                            padding: 0
                            visible: login.busy
                            running: login.busy
                            Material.accent: App.theme.onPrimary
                        }
                    }
                    Label {
                        objectName: "signInLabel"
                        text: login.busy ? qsTr("En attente du navigateur…") : qsTr("Connexion avec Pellux")
                        font.pixelSize: 14
                        font.weight: Font.Medium
                        color: App.theme.onPrimary
                    }
                    Item { Layout.fillWidth: true }
                }
            }

            Label {
                objectName: "ssoError"
                visible: App.sso.error.length > 0
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: App.sso.error
                color: "#FF5252"
            }

            Rectangle {
                objectName: "serverBlock"
                Layout.fillWidth: true
                implicitHeight: serverColumn.implicitHeight + 24
                radius: 12
                color: Qt.rgba(1, 1, 1, 0.04)
                border.color: Qt.rgba(1, 1, 1, 0.12)
                border.width: 1

                ColumnLayout {
                    id: serverColumn
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 4

                    RowLayout {
                        spacing: 8
                        AppIcon {
                            Layout.preferredWidth: 20
                            Layout.preferredHeight: 20
                            name: "dns_outlined"
                            color: App.theme.primary
                        }
                        Label {
                            objectName: "serverLine"
                            Layout.fillWidth: true
                            elide: Text.ElideMiddle
                            text: qsTr("Serveur : %1").arg(App.login.displayServer)
                            color: Qt.rgba(1, 1, 1, 0.7)
                            font.pixelSize: 14
                        }
                    }
                    CheckBox {
                        id: changeServerBox
                        objectName: "changeServerBox"
                        text: qsTr("Changer de serveur")
                        checked: login.changeServer
                        onToggled: login.changeServer = checked
                        topPadding: 0
                        bottomPadding: 0

                        FocusRing {
                            shown: changeServerBox.visualFocus
                            radius: 6
                        }
                    }
                    Label {
                        visible: login.changeServer
                        text: qsTr("URL du serveur")
                        color: Qt.rgba(1, 1, 1, 0.7)
                        font.pixelSize: 12
                    }
                    TextField {
                        id: urlField
                        objectName: "serverUrlField"
                        visible: login.changeServer
                        Layout.fillWidth: true
                        placeholderText: App.login.defaultServerUrl
                        inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                        color: "white"
                        Component.onCompleted: text = App.login.serverUrl
                    }
                }
            }

            Button {
                id: backButton
                objectName: "backButton"
                Layout.alignment: Qt.AlignHCenter
                flat: true
                highlighted: true
                text: qsTr("Retour")
                font.capitalization: Font.MixedCase
                onClicked: App.login.back()

                FocusRing {
                    shown: backButton.visualFocus
                    anchors.margins: 4
                    radius: 8
                }
            }
        }
    }
}
