import QtQuick
import QtQuick.Controls
import Calyra.App

// The lyrics of one track: time-coded ones follow the playback, plain ones are a centred list,
// and a track without usable lyrics says so. A failed fetch offers to try again.
Item {
    id: view

    property string trackId

    objectName: "lyricsView"

    LyricsSource {
        id: lyrics
        trackId: view.trackId
    }

    AsyncValueWidget {
        anchors.fill: parent
        source: lyrics
        retryable: true

        Label {
            objectName: "lyricsUnavailable"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 32)
            visible: lyrics.presentation === "unavailable"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: qsTr("Paroles indisponibles pour ce titre.")
            font: App.theme.styles.bodyLarge.font
            color: App.theme.styles.bodyMedium.color
        }
        // Kept while the track changes, so that it keeps its place and its active line.
        SyncedLyrics {
            anchors.fill: parent
            visible: lyrics.presentation === "synced"
            source: lyrics
            lines: lyrics.lines
        }
        PlainLyrics {
            anchors.fill: parent
            visible: lyrics.presentation === "plain"
            lines: lyrics.lines
        }
    }
}
