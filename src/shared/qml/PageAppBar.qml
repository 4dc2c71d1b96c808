import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calyra.App

// The bar of a pushed page: a way back and the page's title, on the page's own background.
ToolBar {
    id: bar

    property string title
    /// False on a destination's own page, which has nowhere to go back to.
    property bool canGoBack: true

    implicitHeight: 56
    background: null

    RowLayout {
        anchors.fill: parent
        spacing: 4

        ToolButton {
            id: backButton
            objectName: "backButton"
            visible: bar.canGoBack
            implicitWidth: 48
            implicitHeight: 48
            onClicked: App.router.pop()
            ToolTip.visible: hovered
            ToolTip.text: qsTr("Retour")

            FocusRing {
                shown: backButton.visualFocus
                anchors.margins: 2
                radius: height / 2
            }
            contentItem: AppIcon {
                implicitWidth: 24
                implicitHeight: 24
                name: "arrow_back_rounded"
                color: App.theme.appBarForeground
            }
        }
        Label {
            Layout.fillWidth: true
            Layout.leftMargin: bar.canGoBack ? 0 : 16
            text: bar.title
            elide: Text.ElideRight
            font.pixelSize: 20
            font.weight: Font.Bold
            color: App.theme.appBarForeground
        }
    }
}
