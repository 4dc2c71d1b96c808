import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calyra.App

// One track on a card: its cover faded in at the right behind a gradient of the card's colour,
// the title and artist at the bottom left, and "Écouter maintenant".
Item {
    id: featured

    /// The track list and the row shown.
    required property TrackListModel tracks
    required property int index
    required property string title
    required property string artist
    property real textScale: App.theme.textScale
    readonly property color cardColor: App.theme.surfaceContainerHigh.a > 0 ? App.theme.surfaceContainerHigh
                                                                            : App.theme.surface

    signal play()

    objectName: "featuredTrack"
    // Taller as the text grows, up to twice its normal size.
    implicitHeight: 280 + 160 * Math.min(Math.max(featured.textScale - 1, 0), 1)

    // A soft shadow (black at 20 %, 14 down, blurred over about 30) from stacked translucent rims.
    Repeater {
        model: 6
        Rectangle {
            required property int index
            readonly property real spread: 2 + index * 3.5
            x: -spread
            y: 14 - spread * 0.6
            // Repeated into the card's own item.
            width: parent.width + 2 * spread
            height: parent.height + 1.2 * spread
            radius: 16 + spread
            color: "black"
            opacity: 0.035
        }
    }

    Rectangle {
        id: card
        anchors.fill: parent
        radius: 16
        color: featured.cardColor
        clip: true

        // Rounded like the card: a clip cuts straight, and the cover reaches the card's right
        // corners.
        TrackArtwork {
            objectName: "featuredArtwork"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 300
            height: Math.min(300, card.height)
            size: 300
            radius: 16
            opacity: 0.68
            address: Covers.trackAddress(featured.tracks, featured.index)
        }

        Rectangle {
            anchors.fill: parent
            radius: 16
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: featured.cardColor }
                GradientStop { position: 0.58; color: Qt.rgba(featured.cardColor.r, featured.cardColor.g, featured.cardColor.b, 0.72) }
                GradientStop { position: 1; color: Qt.rgba(featured.cardColor.r, featured.cardColor.g, featured.cardColor.b, 0) }
            }
        }

        ColumnLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 24
            spacing: 0

            AppIcon {
                Layout.preferredWidth: 28
                Layout.preferredHeight: 28
                name: "auto_awesome_rounded"
                color: App.theme.secondary
            }
            Label {
                objectName: "featuredTitle"
                Layout.topMargin: 16
                Layout.fillWidth: true
                text: featured.title
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font: App.theme.styles.headlineMedium.font
                color: App.theme.styles.headlineMedium.color
            }
            Label {
                objectName: "featuredArtist"
                Layout.topMargin: 4
                Layout.fillWidth: true
                text: featured.artist
                elide: Text.ElideRight
                font: App.theme.styles.bodyMedium.font
                color: App.theme.styles.bodyMedium.color
            }
            ThemedButton {
                objectName: "listenNow"
                Layout.topMargin: 18
                kind: "filled"
                iconName: "play_arrow_rounded"
                text: qsTr("Écouter maintenant")
                onClicked: featured.play()
            }
        }
    }
}
