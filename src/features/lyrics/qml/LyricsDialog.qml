import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calyra.App

// The lyrics over the whole window, for the track it was opened for: a later track change does
// not replace them. It appears at once and goes away when closed.
Popup {
    id: dialog

    /// Set once when opening.
    property string trackId

    objectName: "lyricsDialog"
    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    enter: null
    exit: null
    Overlay.modal: null

    background: Rectangle { color: App.theme.scaffoldBackground }

    onClosed: destroy()

    contentItem: ColumnLayout {
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            spacing: 4

            ToolButton {
                objectName: "closeLyricsButton"
                implicitWidth: 48
                implicitHeight: 48
                focus: true
                onClicked: dialog.close()
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Fermer")
                contentItem: AppIcon {
                    implicitWidth: 24
                    implicitHeight: 24
                    name: "close_rounded"
                    color: App.theme.appBarForeground
                }
            }
            Label {
                Layout.fillWidth: true
                text: qsTr("Paroles")
                elide: Text.ElideRight
                font.pixelSize: 20
                font.weight: Font.Bold
                color: App.theme.appBarForeground
            }
        }

        LyricsView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            trackId: dialog.trackId
        }
    }
}
