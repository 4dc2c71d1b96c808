import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calyra.App

// The update prompt and the download dialog, above every page, as the update controller says.
Item {
    id: dialogs

    readonly property UpdatePromptController controller: Updates.controller
    readonly property bool failed: controller !== null && controller.failed

    // Opened and closed from the controller's state; a tap outside only asks it.
    function sync() {
        if (controller && controller.promptOpen)
            prompt.open()
        else
            prompt.close()
        if (controller && controller.downloadOpen)
            download.open()
        else
            download.close()
    }

    anchors.fill: parent
    z: 950
    onControllerChanged: sync()
    Component.onCompleted: sync()

    Connections {
        target: dialogs.controller
        function onPromptChanged() { dialogs.sync() }
        function onDownloadChanged() { dialogs.sync() }
    }

    ThemedDialog {
        id: prompt
        objectName: "updatePrompt"
        title: qsTr("Mise à jour disponible")
        modal: true
        // A tap outside closes it like "Plus tard".
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        anchors.centerIn: parent
        width: Math.min(420, dialogs.width - 48)
        onClosed: if (dialogs.controller && dialogs.controller.promptOpen) dialogs.controller.later()

        ColumnLayout {
            width: parent.width
            spacing: 12

            Label {
                objectName: "promptText"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: dialogs.controller ? dialogs.controller.promptText : ""
                font: App.theme.styles.bodyMedium.font
                color: App.theme.onSurface
            }
            Label {
                objectName: "releaseNotes"
                Layout.fillWidth: true
                visible: text.length > 0
                wrapMode: Text.WordWrap
                text: dialogs.controller ? dialogs.controller.releaseNotes : ""
                font: App.theme.styles.bodySmall.font
                color: App.theme.styles.bodySmall.color
            }
        }

        footer: DialogButtonBox {
            background: null
            ThemedButton {
                objectName: "laterButton"
                text: qsTr("Plus tard")
                kind: "text"
                onClicked: dialogs.controller.later()
            }
            ThemedButton {
                objectName: "updateButton"
                text: qsTr("Mettre à jour")
                kind: "filled"
                onClicked: dialogs.controller.accept()
            }
        }
    }

    ThemedDialog {
        id: download
        objectName: "updateDownload"
        title: dialogs.controller ? dialogs.controller.downloadTitle : ""
        modal: true
        closePolicy: Popup.NoAutoClose
        anchors.centerIn: parent
        width: 320

        ColumnLayout {
            width: parent.width
            spacing: 12

            ProgressBar {
                objectName: "downloadProgress"
                Layout.fillWidth: true
                visible: !dialogs.failed
                // Indeterminate only while it is shown: a hidden bar must not keep animating.
                indeterminate: download.visible && visible && dialogs.controller.indeterminate
                value: dialogs.controller ? dialogs.controller.progress : 0
            }
            Label {
                objectName: "downloadText"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: dialogs.controller ? dialogs.controller.downloadText : ""
                font: dialogs.failed ? App.theme.styles.bodyMedium.font : App.theme.styles.bodySmall.font
                color: dialogs.failed ? App.theme.error : App.theme.styles.bodySmall.color
            }
        }

        footer: DialogButtonBox {
            background: null
            visible: dialogs.failed
            ThemedButton {
                objectName: "closeButton"
                text: qsTr("Fermer")
                kind: "text"
                onClicked: dialogs.controller.closeDownload()
            }
        }
    }
}
