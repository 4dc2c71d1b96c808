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

        RoundIconButton {
            id: backButton
            objectName: "backButton"
            visible: bar.canGoBack
            iconName: "arrow_back_rounded"
            iconColor: App.theme.appBarForeground
            tip: qsTr("Retour")
            onClicked: App.router.pop()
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
