import QtQuick
import QtQuick.Controls
import Calyra.App

// A modal dialog drawn from the theme in force: rounded surface, title in the title style.
Dialog {
    id: dialog

    modal: true
    padding: 24
    // The style's own scrim is a light wash on the dark theme, which lights the page up instead of
    // setting it back.
    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.45)
    }
    topPadding: 8

    background: Rectangle {
        radius: 20
        color: App.theme.surfaceContainerHigh
        border.width: 1
        border.color: App.theme.popupBorder
    }

    header: Label {
        objectName: "dialogTitle"
        text: dialog.title
        visible: text.length > 0
        padding: 24
        bottomPadding: 8
        elide: Text.ElideRight
        font.pixelSize: 20
        font.weight: Font.Bold
        color: App.theme.onSurface
    }
}
