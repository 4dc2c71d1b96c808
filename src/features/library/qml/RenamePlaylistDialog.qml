import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calyra.App

// Asks for a playlist's new name, starting from its current one. "Enregistrer" or Enter gives
// the typed text (the caller trims it and sends nothing for a blank one); "Annuler" or closing
// gives nothing.
ThemedDialog {
    id: dialog

    property string initialName

    signal submitted(string name)
    signal cancelled()

    property bool _answered: false

    function _submit() {
        dialog._answered = true
        dialog.submitted(field.text)
        dialog.close()
    }

    objectName: "renamePlaylistDialog"
    title: qsTr("Renommer la playlist")
    anchors.centerIn: Overlay.overlay
    width: Math.min(400, (parent ? parent.width : 400) - 48)

    onAboutToShow: {
        dialog._answered = false
        field.text = dialog.initialName
    }
    onOpened: field.forceActiveFocus()
    onClosed: {
        if (!dialog._answered)
            dialog.cancelled()
    }

    ColumnLayout {
        width: parent.width
        spacing: 4

        Label {
            text: qsTr("Nom")
            font: App.theme.styles.bodySmall.font
            color: App.theme.primary
        }
        TextField {
            id: field
            objectName: "playlistNameField"
            Layout.fillWidth: true
            onAccepted: dialog._submit()
        }
    }

    footer: DialogButtonBox {
        background: null
        ThemedButton {
            objectName: "cancelButton"
            text: qsTr("Annuler")
            kind: "text"
            DialogButtonBox.buttonRole: Dialog.RejectRole
        }
        ThemedButton {
            objectName: "saveButton"
            text: qsTr("Enregistrer")
            kind: "text"
            DialogButtonBox.buttonRole: Dialog.AcceptRole
        }
        onAccepted: dialog._submit()
        onRejected: dialog.close()
    }
}
