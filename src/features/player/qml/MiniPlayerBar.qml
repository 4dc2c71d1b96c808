import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calyra.App

// The compact player under the pages: artwork, title, artist (or the receiver while casting) and
// the three transport buttons. Tapping elsewhere on it opens the full player. Without a current
// item it takes no space.
Rectangle {
    id: bar

    readonly property bool desktop: ResponsiveBreakpoints.isDesktop(Window.width)

    objectName: "miniPlayerBar"
    visible: Playback.hasMediaItem
    implicitHeight: visible ? (desktop ? 72 : 64) : 0
    color: App.theme.surface

    TapHandler {
        onTapped: App.router.pushNamed("player")
    }

    Rectangle {
        anchors.top: parent.top
        width: parent.width
        height: 1
        color: Qt.rgba(App.theme.onSurface.r, App.theme.onSurface.g, App.theme.onSurface.b, 0.07)
    }

    component TransportButton: RoundIconButton {
        iconSize: 26
        implicitWidth: 44
        implicitHeight: 44
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 8
        spacing: 0

        TrackArtwork {
            objectName: "miniArtwork"
            size: 44
            radius: 6
            address: Playback.coverAddress
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            spacing: 2

            Label {
                objectName: "miniTitle"
                Layout.fillWidth: true
                text: Playback.title
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: App.theme.onSurface
            }
            Label {
                objectName: "miniArtist"
                Layout.fillWidth: true
                text: TransportControls.casting ? qsTr("Cast → %1").arg(Casting.deviceName) : Playback.artist
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 12
                color: TransportControls.casting
                       ? App.theme.primary
                       : Qt.rgba(App.theme.onSurface.r, App.theme.onSurface.g, App.theme.onSurface.b, 0.58)
            }
        }

        TransportButton {
            objectName: "previousButton"
            iconName: "skip_previous_rounded"
            tip: qsTr("Titre précédent")
            onClicked: TransportControls.previous()
        }

        RoundButton {
            id: playPause
            objectName: "playPauseButton"
            implicitWidth: 44
            implicitHeight: 44
            padding: 0
            topInset: 0
            bottomInset: 0
            leftInset: 0
            rightInset: 0
            onClicked: TransportControls.togglePlayPause()
            ToolTip.visible: hovered
            ToolTip.text: TransportControls.playing ? qsTr("Mettre en pause") : qsTr("Lire")

            // Drawn here: the style's filled round button has no fill under the software scene graph.
            background: Rectangle {
                radius: width / 2
                color: playPause.down ? Qt.darker(App.theme.primary, 1.15) : App.theme.primary
                border.width: playPause.visualFocus ? 2 : 0
                border.color: App.theme.onSurface
            }

            contentItem: Item {
                PopInIcon {
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                    name: TransportControls.playing ? "pause_rounded" : "play_arrow_rounded"
                    color: App.theme.onPrimary
                }
            }
        }

        TransportButton {
            objectName: "nextButton"
            iconName: "skip_next_rounded"
            tip: qsTr("Titre suivant")
            onClicked: TransportControls.next()
        }
    }
}
