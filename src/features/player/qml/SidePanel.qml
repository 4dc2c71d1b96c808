import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calyra.App

// Beside the now-playing panel on wide bodies: what comes next and the lyrics, as two tabs.
Rectangle {
    id: sidePanel

    property string trackId
    property var queue: []

    objectName: "sidePanel"
    radius: 16
    color: App.theme.surfaceContainerHighest
    clip: true

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TabBar {
            id: tabs
            objectName: "sideTabs"
            Layout.fillWidth: true
            Layout.topMargin: 4
            background: null

            component SideTab: PageTabButton {
                id: tab
                contentItem: Label {
                    text: tab.text
                    horizontalAlignment: Text.AlignHCenter
                    font: App.theme.styles.titleSmall.font
                    color: tab.checked ? App.theme.primary : App.theme.onSurface
                }
            }

            SideTab {
                objectName: "queueTab"
                text: qsTr("À suivre")
            }
            SideTab {
                objectName: "lyricsTab"
                text: qsTr("Paroles")
            }
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: tabs.currentIndex

            QueueList {
                rows: sidePanel.queue
            }
            // Built when first shown, so the lyrics are fetched only for a listener who asks.
            Loader {
                objectName: "lyricsPage"
                active: tabs.currentIndex === 1 || item !== null
                sourceComponent: LyricsView { trackId: sidePanel.trackId } // qmllint disable unqualified
            }
        }
    }
}
