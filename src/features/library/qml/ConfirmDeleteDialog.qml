import QtQuick
import QtQuick.Controls
import Calyra.App

// Asks whether to delete the playlist; only "Supprimer" answers yes.
ThemedDialog {
    id: dialog

    signal confirmed()
    signal cancelled()

    property bool _answered: false

    objectName: "deletePlaylistDialog"
    title: qsTr("Supprimer cette playlist ?")
    anchors.centerIn: Overlay.overlay
    width: Math.min(400, (parent ? parent.width : 400) - 48)

    onAboutToShow: dialog._answered = false
    onOpened: cancel.forceActiveFocus()
    onClosed: {
        if (!dialog._answered)
            dialog.cancelled()
    }

    Label {
        width: parent.width
        wrapMode: Text.WordWrap
        text: qsTr("Cette action est définitive.")
        font: App.theme.styles.bodyMedium.font
        color: App.theme.onSurface
    }

    footer: DialogButtonBox {
        background: null
        ThemedButton {
            id: cancel
            objectName: "cancelButton"
            text: qsTr("Annuler")
            kind: "text"
            DialogButtonBox.buttonRole: Dialog.RejectRole
        }
        ThemedButton {
            objectName: "confirmButton"
            text: qsTr("Supprimer")
            kind: "text"
            DialogButtonBox.buttonRole: Dialog.AcceptRole
        }
        onAccepted: {
            dialog._answered = true
            dialog.confirmed()
            dialog.close()
        }
        onRejected: dialog.close()
    }
}
