import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calyra.App

// A titled section of the profile page: 24 above, the title, 10, then a panel whose content
// is laid out in a column 16 inside its edges.
ColumnLayout {
    id: section

    required property string title
    default property alias content: panelColumn.data

    spacing: 0
    Layout.topMargin: 24

    Label {
        Layout.fillWidth: true
        text: section.title
        elide: Text.ElideRight
        font: App.theme.styles.titleLarge.font
        color: App.theme.styles.titleLarge.color
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.topMargin: 10
        implicitHeight: panelColumn.implicitHeight + 32
        radius: 16
        color: App.theme.surfaceContainerHighest

        ColumnLayout {
            id: panelColumn
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 0
        }
    }
}
