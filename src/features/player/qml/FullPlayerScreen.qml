import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calyra.App

// The full player over the shell's background: an invitation to explore while nothing plays,
// else the now-playing panel, with the queue and lyrics beside it when the body is wide enough.
// Narrow windows reach the lyrics through a dialog instead.
Item {
    id: screen

    /// The window's size: the lyrics button and the artwork follow it, not the page's.
    property real windowWidth: Window.width
    property real windowHeight: Window.height

    readonly property bool hasItem: Playback.hasMediaItem

    // The dialog keeps the track it was opened for.
    function showLyricsDialog() {
        const dialog = lyricsDialog.createObject(screen, { trackId: TransportControls.currentTrackId }) as LyricsDialog
        dialog.open()
        return dialog
    }

    objectName: "fullPlayerScreen"

    component BarButton: RoundIconButton {
        iconColor: App.theme.appBarForeground
    }

    RowLayout {
        id: appBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 56
        spacing: 4

        BarButton {
            objectName: "collapseButton"
            visible: screen.hasItem
            iconName: "keyboard_arrow_down_rounded"
            tip: qsTr("Réduire le lecteur")
            onClicked: App.router.go("/home")
        }
        Label {
            Layout.fillWidth: true
            Layout.leftMargin: screen.hasItem ? 0 : 16
            text: qsTr("Lecteur")
            elide: Text.ElideRight
            font.pixelSize: 20
            font.weight: Font.Bold
            color: App.theme.appBarForeground
        }
        BarButton {
            objectName: "lyricsButton"
            visible: screen.hasItem && PlayerLayout.showsLyricsButton(screen.windowWidth)
            iconName: "lyrics_rounded"
            tip: qsTr("Paroles")
            onClicked: screen.showLyricsDialog()
        }
        BarButton {
            objectName: "castButton"
            visible: screen.hasItem
            iconName: Casting.connected ? "cast_connected_rounded" : "cast_rounded"
            iconColor: Casting.casting ? App.theme.primary : App.theme.appBarForeground
            tip: Casting.casting ? qsTr("Cast vers %1").arg(Casting.deviceName) : qsTr("Diffuser sur un appareil")
            onClicked: castSheet.open()
        }
    }

    ColumnLayout {
        objectName: "emptyPlayer"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        visible: !screen.hasItem
        spacing: 12

        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 58
            implicitHeight: 58
            name: "headphones_rounded"
            color: App.theme.primary
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: qsTr("Rien en lecture")
            font: App.theme.styles.titleLarge.font
            color: App.theme.onSurface
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: qsTr("Choisis un titre pour commencer.")
            font: App.theme.styles.bodyMedium.font
            color: App.theme.styles.bodyMedium.color
        }
        ThemedButton {
            objectName: "exploreButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            kind: "filled"
            iconName: "search_rounded"
            text: qsTr("Explorer la musique")
            onClicked: App.router.go("/catalog")
        }
    }

    Item {
        id: body
        objectName: "playerBody"
        readonly property bool wide: PlayerLayout.showsSidePanel(width)

        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        visible: screen.hasItem

        NowPlayingPanel {
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: body.wide ? (body.width - 16) * 3 / 5 : body.width
            windowWidth: screen.windowWidth
            windowHeight: screen.windowHeight
        }

        Loader {
            objectName: "sidePanelSlot"
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: (body.width - 16) * 2 / 5
            active: body.wide && screen.hasItem
            sourceComponent: SidePanel {
                trackId: TransportControls.currentTrackId
                queue: TransportControls.queue
            }
        }
    }

    Component {
        id: lyricsDialog
        LyricsDialog {}
    }

    // Popups are not children of the screen's items; tests reach the sheet through this.
    readonly property alias castSheet: castSheet

    CastSheet {
        id: castSheet
    }
}
