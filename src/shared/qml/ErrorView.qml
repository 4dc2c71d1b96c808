import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calyra.App

// A failure in the user's words, centred, with "Réessayer" when a retry is offered.
ColumnLayout {
    id: view

    /// The text to show (a data holder's errorMessage).
    property string message
    /// True when a retry is offered: the button is shown and emits retry().
    property bool retryable: false

    signal retry()

    spacing: 16

    AppIcon {
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: 48
        Layout.preferredHeight: 48
        name: "error_outline"
        // Fixed by the design, whatever the theme.
        color: "#FF5252"
    }
    Label {
        objectName: "errorMessage"
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: 520
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: view.message
        font: App.theme.styles.bodyMedium.font
        color: App.theme.styles.bodyMedium.color
    }
    ThemedButton {
        objectName: "retryButton"
        Layout.alignment: Qt.AlignHCenter
        visible: view.retryable
        kind: "filled"
        text: qsTr("Réessayer")
        onClicked: view.retry()
    }
}
