import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calyra.App

// The loaded home: the featured track beside (wide) or above the latest additions, the
// shortcuts, then albums to discover when there are any. Plays ask for a row of the full list.
ColumnLayout {
    id: content

    required property TrackListModel tracks
    required property AlbumListModel albums
    /// True when the window is wide: featured track and latest additions side by side.
    required property bool wide

    signal play(int index)

    objectName: "homeContent"
    spacing: 0

    EmptyHome {
        Layout.fillWidth: true
        visible: content.tracks.count === 0
    }

    GridLayout {
        objectName: "homeHighlights"
        Layout.fillWidth: true
        visible: content.tracks.count > 0
        columns: content.wide ? 2 : 1
        columnSpacing: 20
        rowSpacing: 28

        // The first track; built again when the list is replaced.
        Repeater {
            model: LeadingRowsModel {
                sourceModel: content.tracks
                limit: 1
            }
            // Outer ids read in here are fine at run time; Qt 6.4's qmllint flags each one.
            // qmllint disable unqualified
            delegate: FeaturedTrack {
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: content.wide ? (content.width - 20) * 6 / 11 : content.width
                tracks: content.tracks
                onPlay: content.play(0)
            }
            // qmllint enable unqualified
        }
        RecentPanel {
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: content.wide ? (content.width - 20) * 5 / 11 : content.width
            tracks: content.tracks
            onPlay: (index) => content.play(index)
        }
    }

    Label {
        Layout.topMargin: 32
        visible: content.tracks.count > 0
        text: qsTr("Explorer par envie")
        font: App.theme.styles.titleLarge.font
        color: App.theme.styles.titleLarge.color
    }
    QuickActions {
        Layout.topMargin: 12
        Layout.fillWidth: true
        visible: content.tracks.count > 0
    }

    RowLayout {
        objectName: "albumSection"
        Layout.topMargin: 32
        Layout.fillWidth: true
        visible: content.tracks.count > 0 && content.albums.count > 0
        spacing: 8

        Label {
            Layout.fillWidth: true
            text: qsTr("Albums à découvrir")
            elide: Text.ElideRight
            font: App.theme.styles.titleLarge.font
            color: App.theme.styles.titleLarge.color
        }
        ThemedButton {
            objectName: "seeAllAlbums"
            kind: "text"
            text: qsTr("Voir tout")
            onClicked: App.router.go("/catalog")
        }
    }
    ListView {
        id: strip
        objectName: "albumStrip"
        Layout.topMargin: 12
        Layout.fillWidth: true
        Layout.preferredHeight: 190
        visible: content.tracks.count > 0 && content.albums.count > 0
        orientation: ListView.Horizontal
        spacing: 14
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: LeadingRowsModel {
            sourceModel: content.albums
            limit: 8
        }
        // Outer ids read in here are fine at run time; Qt 6.4's qmllint flags each one.
        // qmllint disable unqualified
        delegate: AlbumCard {
            albums: content.albums
        }
        // qmllint enable unqualified
    }
}
