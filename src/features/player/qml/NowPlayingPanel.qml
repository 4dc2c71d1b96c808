import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calyra.App

// What plays and its transport: the artwork, title and artist, the seek bar and the five
// buttons. It scrolls when the window is too short for all of it.
Flickable {
    id: panel

    /// The window's size, from which the artwork's side follows.
    property real windowWidth: Window.width
    property real windowHeight: Window.height

    readonly property color dimmed: Qt.rgba(App.theme.onSurface.r, App.theme.onSurface.g, App.theme.onSurface.b, 0.58)

    objectName: "nowPlayingPanel"
    contentWidth: width
    contentHeight: column.implicitHeight
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    ScrollBar.vertical: ThinScrollBar {}

    component TransportButton: RoundIconButton {
        iconSize: 28
        implicitWidth: iconSize + 20
        implicitHeight: iconSize + 20
    }

    ColumnLayout {
        id: column
        width: panel.width
        spacing: 0

        Item {
            id: artworkFrame
            readonly property real side: PlayerLayout.artworkSide(panel.windowWidth, panel.windowHeight)
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            implicitWidth: side
            implicitHeight: side

            // A soft shadow from stacked translucent rims.
            // Outer ids read in here are fine at run time; Qt 6.4's qmllint flags each one.
            // qmllint disable unqualified
            Repeater {
                model: 5
                Rectangle {
                    required property int index
                    readonly property real spread: 2 + index * 3
                    x: -spread
                    y: 10 - spread * 0.6
                    width: artworkFrame.side + 2 * spread
                    height: artworkFrame.side + 1.2 * spread
                    radius: 16 + spread
                    color: "black"
                    opacity: 0.025
                }
            }
            // qmllint enable unqualified
            TrackArtwork {
                objectName: "playerArtwork"
                anchors.fill: parent
                size: artworkFrame.side
                radius: 16
                address: Playback.coverAddress
            }
        }

        Label {
            objectName: "playerTitle"
            Layout.fillWidth: true
            Layout.topMargin: 24
            horizontalAlignment: Text.AlignHCenter
            text: Playback.title
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font: App.theme.styles.headlineSmall.font
            color: App.theme.onSurface
        }

        Label {
            objectName: "playerArtist"
            Layout.fillWidth: true
            Layout.topMargin: 6
            horizontalAlignment: Text.AlignHCenter
            text: Playback.artist
            maximumLineCount: 1
            elide: Text.ElideRight
            font: App.theme.styles.bodyLarge.font
            color: panel.dimmed
        }

        Label {
            objectName: "castingLabel"
            Layout.fillWidth: true
            Layout.topMargin: 4
            visible: Casting.casting
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Diffusion sur %1").arg(Casting.deviceName)
            maximumLineCount: 1
            elide: Text.ElideRight
            font.pixelSize: 12
            color: App.theme.primary
        }

        SeekBar {
            Layout.fillWidth: true
            Layout.topMargin: 20
            positionMs: TransportControls.positionMs
            durationMs: TransportControls.durationMs
            bufferedMs: TransportControls.bufferedMs
            onSeekRequested: (positionMs) => TransportControls.seek(positionMs)
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.bottomMargin: 8

            Item { Layout.fillWidth: true }
            TransportButton {
                objectName: "shuffleButton"
                iconName: "shuffle_rounded"
                iconColor: TransportControls.shuffleOn ? App.theme.primary : panel.dimmed
                tip: TransportControls.shuffleOn ? qsTr("Désactiver la lecture aléatoire") : qsTr("Activer la lecture aléatoire")
                enabled: !TransportControls.casting
                onClicked: TransportControls.toggleShuffle()
            }
            Item { Layout.fillWidth: true }
            TransportButton {
                objectName: "previousButton"
                iconName: "skip_previous_rounded"
                iconSize: 36
                tip: qsTr("Titre précédent")
                onClicked: TransportControls.previous()
            }
            Item { Layout.fillWidth: true }
            PlayPauseButton {
                playing: TransportControls.playing
                onToggled: TransportControls.togglePlayPause()
            }
            Item { Layout.fillWidth: true }
            TransportButton {
                objectName: "nextButton"
                iconName: "skip_next_rounded"
                iconSize: 36
                tip: qsTr("Titre suivant")
                onClicked: TransportControls.next()
            }
            Item { Layout.fillWidth: true }
            TransportButton {
                objectName: "repeatButton"
                readonly property string mode: TransportControls.repeatMode
                iconName: mode === "one" ? "repeat_one_rounded" : "repeat_rounded"
                iconColor: mode === "none" ? panel.dimmed : App.theme.primary
                tip: mode === "none" ? qsTr("Activer la répétition") : qsTr("Changer le mode de répétition")
                enabled: !TransportControls.casting
                onClicked: TransportControls.cycleRepeat()
            }
            Item { Layout.fillWidth: true }
        }
    }
}
