import QtQuick
import QtQuick.Controls
import Calyra.App

// The page of a route whose screen is not built yet: its title, nothing else.
Item {
    id: page

    required property string title

    Label {
        anchors.centerIn: parent
        text: page.title
        font: App.theme.styles.headlineMedium.font
        color: App.theme.styles.headlineMedium.color
    }
}
