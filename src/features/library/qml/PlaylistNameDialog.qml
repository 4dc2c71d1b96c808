import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calyra.App

// Asks for a new playlist's name. "Créer" or Enter gives the typed text (the caller trims it and
// creates nothing for a blank one); "Annuler" or closing gives nothing. The text starts empty at
// every opening.
ThemedDialog {
    id: dialog

    signal submitted(string name)
    signal cancelled()

    property bool _answered: false

    function _submit() {
        dialog._answered = true
        dialog.submitted(field.text)
        dialog.close()
    }

    objectName: "playlistNameDialog"
    title: qsTr("Nouvelle playlist")
    anchors.centerIn: Overlay.overlay
    width: Math.min(400, (parent ? parent.width : 400) - 48)

    onAboutToShow: {
        dialog._answered = false
        field.text = ""
    }
    onOpened: field.forceActiveFocus()
    onClosed: {
        if (!dialog._answered)
            dialog.cancelled()
    }

    TextField {
        id: field
        objectName: "playlistNameField"
        width: parent.width
        placeholderText: qsTr("Nom de la playlist")
        onAccepted: dialog._submit()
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
            objectName: "createButton"
            text: qsTr("Créer")
            kind: "text"
            DialogButtonBox.buttonRole: Dialog.AcceptRole
        }
        onAccepted: dialog._submit()
        onRejected: dialog.close()
    }
}
