import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calyra.App

// The "Profil" page: shortcuts, appearance, server address, updates and the account, in one
// column at most 860 wide. Transparent, so the shell's background shows through.
Item {
    id: screen

    objectName: "settingsScreen"

    /// True while the page is the one its stack shows.
    property bool shown: true

    readonly property SettingsScreenController settings: holder.controller

    ProfileSettings {
        id: holder
        shown: screen.shown
    }

    PageAppBar {
        id: appBar
        width: parent.width
        title: qsTr("Profil")
        canGoBack: false
    }

    FocusFollower {
        flickable: list
    }

    Flickable {
        id: list
        objectName: "settingsList"
        anchors.top: appBar.bottom
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(860, screen.width)
        contentWidth: width
        contentHeight: column.implicitHeight + 8 + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        // Shown whenever the page is taller than the window, not only while it moves.
        ScrollBar.vertical: ThinScrollBar {
            objectName: "settingsScrollBar"
        }

        ColumnLayout {
            id: column
            x: 20
            y: 8
            width: list.width - 40
            spacing: 0

            ProfileHeader {
                Layout.fillWidth: true
            }

            ProfileActionPanel {
                Layout.fillWidth: true
                Layout.topMargin: 18
            }

            SettingsSection {
                objectName: "appearanceSection"
                Layout.fillWidth: true
                title: qsTr("Apparence")

                ThemeModeSelector {
                    Layout.fillWidth: true
                    mode: screen.settings ? screen.settings.themeMode : ""
                    onChosen: (mode) => screen.settings.chooseThemeMode(mode)
                }
            }

            SettingsSection {
                objectName: "serverSection"
                Layout.fillWidth: true
                title: qsTr("Serveur Orvane")

                Label {
                    Layout.fillWidth: true
                    text: qsTr("URL du serveur")
                    font: App.theme.styles.bodySmall.font
                    color: App.theme.styles.bodyMedium.color
                }
                TextField {
                    id: urlField
                    objectName: "serverUrlField"
                    Layout.fillWidth: true
                    placeholderText: screen.settings ? screen.settings.defaultServerUrl : ""
                    inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                    selectByMouse: true
                    Component.onCompleted: text = screen.settings ? screen.settings.initialServerUrl : ""
                    onAccepted: saveButton.clicked()
                }
                ThemedButton {
                    id: saveButton
                    objectName: "saveServerButton"
                    Layout.fillWidth: true
                    Layout.topMargin: 12
                    text: qsTr("Enregistrer")
                    onClicked: screen.settings.save(urlField.text)
                }
            }

            SettingsSection {
                objectName: "updateSection"
                Layout.fillWidth: true
                title: qsTr("Mises à jour")

                ThemedButton {
                    objectName: "checkUpdateButton"
                    Layout.fillWidth: true
                    kind: "tonal"
                    iconName: "system_update_alt_rounded"
                    readonly property bool checking: screen.settings !== null && screen.settings.checkingUpdate
                    text: checking ? qsTr("Vérification…") : qsTr("Vérifier les mises à jour")
                    enabled: !checking
                    onClicked: screen.settings.check()
                }
                Label {
                    objectName: "updateError"
                    Layout.fillWidth: true
                    Layout.topMargin: 10
                    visible: text.length > 0
                    text: screen.settings ? screen.settings.updateError : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: App.theme.styles.bodyMedium.font
                    color: App.theme.error
                }
                UpdateStatus {
                    Layout.fillWidth: true
                    Layout.topMargin: 10
                    visible: screen.settings !== null && screen.settings.hasUpdateInfo
                    settings: screen.settings
                }
            }

            SettingsSection {
                objectName: "accountSection"
                Layout.fillWidth: true
                title: qsTr("Compte")

                RowLayout {
                    objectName: "versionRow"
                    Layout.fillWidth: true
                    Layout.minimumHeight: 56
                    spacing: 16

                    AppIcon {
                        Layout.preferredWidth: 24
                        Layout.preferredHeight: 24
                        name: "info_outline_rounded"
                        color: App.theme.listTileIcon
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2

                        Label {
                            Layout.fillWidth: true
                            text: "Calyra"
                            font: App.theme.styles.bodyLarge.font
                            color: App.theme.styles.bodyLarge.color
                        }
                        Label {
                            objectName: "versionText"
                            Layout.fillWidth: true
                            text: screen.settings ? screen.settings.versionText : qsTr("Version…")
                            font: App.theme.styles.bodyMedium.font
                            color: App.theme.styles.bodyMedium.color
                        }
                    }
                }
                ThemedButton {
                    objectName: "signOutButton"
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    visible: screen.settings !== null && screen.settings.signedIn
                    kind: "outlined"
                    iconName: "logout_rounded"
                    text: qsTr("Se déconnecter")
                    onClicked: screen.settings.signOut()
                }
                ThemedButton {
                    objectName: "signInButton"
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    visible: screen.settings !== null && !screen.settings.signedIn
                    text: qsTr("Se connecter")
                    onClicked: screen.settings.signIn()
                }
            }
        }
    }
}
