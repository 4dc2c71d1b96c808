import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calyra.App

// The catalogue tracks not yet in the playlist, each with a box to tick. Only "Ajouter" applies
// the ticks; "Annuler" or closing adds nothing.
ThemedDialog {
    id: dialog

    property TrackPickerModel picker: null

    signal submitted()
    signal cancelled()

    property bool _answered: false

    objectName: "addTracksDialog"
    title: qsTr("Ajouter des titres")
    anchors.centerIn: Overlay.overlay
    width: Math.min(480 + leftPadding + rightPadding, (parent ? parent.width : 528) - 48)

    onAboutToShow: dialog._answered = false
    onClosed: {
        if (!dialog._answered)
            dialog.cancelled()
    }

    Item {
        width: parent.width
        implicitWidth: 480
        implicitHeight: Math.min(420, (dialog.parent ? dialog.parent.height : 420) - 200)

        Label {
            objectName: "allPresent"
            anchors.centerIn: parent
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            visible: dialog.picker !== null && dialog.picker.count === 0
            text: qsTr("Tous les titres sont déjà dans la playlist.")
            font: App.theme.styles.bodyMedium.font
            color: App.theme.onSurface
        }

        ListView {
            id: list
            objectName: "pickerList"
            anchors.fill: parent
            clip: true
            visible: count > 0
            model: dialog.picker
            boundsBehavior: Flickable.StopAtBounds

            ScrollBar.vertical: ThinScrollBar {}

            // Outer ids read in here are fine at run time; Qt 6.4's qmllint flags each one.
            // qmllint disable unqualified
            delegate: ItemDelegate {
                id: row
                required property int index
                required property string title
                required property string artist
                required property bool ticked

                objectName: "pickerRow"
                width: list.width
                topPadding: 4
                bottomPadding: 4
                leftPadding: 0
                rightPadding: 12
                onClicked: dialog.picker.toggle(row.index)

                contentItem: RowLayout {
                    spacing: 4

                    CheckBox {
                        objectName: "pickerBox"
                        checked: row.ticked
                        // The model holds the ticks: the box shows them and asks for changes.
                        checkable: false
                        focusPolicy: Qt.NoFocus
                        onClicked: dialog.picker.toggle(row.index)
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0

                        Label {
                            Layout.fillWidth: true
                            text: row.title
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font: App.theme.styles.bodyLarge.font
                            color: App.theme.onSurface
                        }
                        Label {
                            Layout.fillWidth: true
                            text: row.artist
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font: App.theme.styles.bodySmall.font
                            color: App.theme.styles.bodySmall.color
                        }
                    }
                }
            }
            // qmllint enable unqualified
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
            objectName: "addButton"
            text: qsTr("Ajouter")
            kind: "text"
            DialogButtonBox.buttonRole: Dialog.AcceptRole
        }
        onAccepted: {
            dialog._answered = true
            dialog.submitted()
            dialog.close()
        }
        onRejected: dialog.close()
    }
}
