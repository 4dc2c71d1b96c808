import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calyra.App

// One album of the strip: cover, title and artist; a tap opens the album's page over this one.
AbstractButton {
    id: card

    required property QtObject albums
    required property int index
    required property var model
    required property string title
    required property string artist

    objectName: "albumCard" + index
    width: 142
    height: ListView.view ? ListView.view.height : implicitHeight
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: card.title
    Keys.onReturnPressed: card.clicked()
    Keys.onEnterPressed: card.clicked()
    onClicked: App.router.push("/catalog/album/" + card.model.id)

    PointingCursor {}

    background: Rectangle {
        radius: 14
        color: "transparent"
        border.width: card.visualFocus ? 2 : 0
        border.color: App.theme.primary

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: App.theme.onSurface
            opacity: card.down ? 0.10 : card.hovered ? 0.05 : 0
        }
    }

    contentItem: ColumnLayout {
        spacing: 0

        TrackArtwork {
            size: 142
            radius: 14
            address: Covers.albumAddress(card.albums, card.index)
        }
        Label {
            Layout.topMargin: 8
            Layout.fillWidth: true
            text: card.title
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: App.theme.styles.bodyMedium.size
            font.weight: 600
            color: App.theme.onSurface
        }
        Label {
            Layout.fillWidth: true
            text: card.artist
            elide: Text.ElideRight
            maximumLineCount: 1
            font: App.theme.styles.bodySmall.font
            color: App.theme.styles.bodySmall.color
        }
        Item {
            Layout.fillHeight: true
        }
    }
}
