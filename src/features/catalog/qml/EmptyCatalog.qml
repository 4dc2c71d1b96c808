import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calyra.App

// An empty list: its icon, a sentence and "Actualiser".
ColumnLayout {
    id: empty

    property string iconName
    property string text

    signal refresh()

    spacing: 14

    AppIcon {
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: 48
        Layout.preferredHeight: 48
        name: empty.iconName
        color: App.theme.primary
    }
    Label {
        objectName: "emptyText"
        Layout.alignment: Qt.AlignHCenter
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: empty.text
        font: App.theme.styles.bodyMedium.font
        color: App.theme.styles.bodyMedium.color
    }
    ThemedButton {
        objectName: "refreshButton"
        Layout.alignment: Qt.AlignHCenter
        kind: "tonal"
        text: qsTr("Actualiser")
        onClicked: empty.refresh()
    }
}
