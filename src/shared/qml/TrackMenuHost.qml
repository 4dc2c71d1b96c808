import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calyra.App

// Shows the track context menu that TrackMenus opened, then its playlist sheet and naming
// dialog as the menu's flow asks. One per window, over the pages.
Item {
    id: host

    readonly property TrackContextMenu menu: TrackMenus.current
    readonly property int phase: menu ? menu.phase : -1

    anchors.fill: parent
    z: 900

    // A popup closed by a tap outside or Escape ends the flow; one closed by a choice does not
    // (the choice moved the phase on). Looked at once the choice has been handled.
    function closedWithout(menu, phase) {
        // Qt 6.4's type information lists callLater as a value, not as the method it is.
        Qt.callLater(function() { // qmllint disable type
            if (menu && menu.phase === phase)
                menu.dismiss()
        })
    }

    function show() {
        if (phase === TrackContextMenu.Menu) {
            const at = host.mapFromItem(null, TrackMenus.position.x, TrackMenus.position.y)
            popup.popup(host, at.x, at.y)
        } else {
            popup.close()
        }
        if (phase === TrackContextMenu.Sheet)
            sheet.open()
        else
            sheet.close()
        if (phase === TrackContextMenu.Naming)
            nameDialog.open()
    }

    // Also once built: the layer above the pages builds the host when the first menu opens.
    Component.onCompleted: show()
    onPhaseChanged: show()

    component Entry: MenuItem {
        id: entry
        property string iconName
        objectName: "menuEntry"
        implicitHeight: 48
        contentItem: RowLayout {
            spacing: 12
            AppIcon {
                implicitWidth: 20
                implicitHeight: 20
                name: entry.iconName
                color: App.theme.onSurface
                opacity: entry.enabled ? 1 : 0.38
            }
            Label {
                Layout.fillWidth: true
                text: entry.text
                maximumLineCount: 2
                wrapMode: Text.WordWrap
                elide: Text.ElideRight
                color: App.theme.onSurface
                opacity: entry.enabled ? 1 : 0.38
            }
        }
    }

    Menu {
        id: popup
        objectName: "trackMenu"
        width: 280
        onClosed: host.closedWithout(host.menu, TrackContextMenu.Menu)

        background: Rectangle {
            implicitWidth: 280
            radius: App.theme.popupRadius
            color: App.theme.popupColor
            border.width: 1
            border.color: App.theme.popupBorder
        }

        Entry {
            objectName: "playEntry"
            iconName: "play_arrow_rounded"
            text: qsTr("Lire maintenant")
            onTriggered: TrackMenus.play()
        }
        Entry {
            objectName: "favoriteEntry"
            iconName: host.menu && host.menu.favorite ? "favorite_rounded" : "favorite_border_rounded"
            text: host.menu ? host.menu.favoriteLabel : ""
            // The label can only be trusted once the favourites are loaded.
            enabled: host.menu !== null && host.menu.favoriteKnown
            onTriggered: host.menu.chooseFavorite()
        }
        Entry {
            objectName: "playlistEntry"
            iconName: "playlist_add_rounded"
            text: qsTr("Ajouter à une playlist")
            onTriggered: host.menu.choosePlaylist()
        }
        Entry {
            objectName: "trackEntry"
            iconName: "info_outline_rounded"
            text: qsTr("Voir la piste")
            onTriggered: host.menu.chooseTrackPage()
        }
        Entry {
            objectName: "albumEntry"
            iconName: "album_outlined"
            text: host.menu ? host.menu.albumLabel : ""
            visible: host.menu !== null && host.menu.hasAlbum
            height: visible ? implicitHeight : 0
            onTriggered: host.menu.chooseAlbum()
        }
    }

    AddToPlaylistSheet {
        id: sheet
        menu: host.menu
        onPickedPlaylist: function(playlistId) { host.menu.pickPlaylist(playlistId) }
        onPickedNew: host.menu.pickNewPlaylist()
        onClosed: host.closedWithout(host.menu, TrackContextMenu.Sheet)
    }

    PlaylistNameDialog {
        id: nameDialog
        onSubmitted: function(name) { if (host.menu) host.menu.submitName(name) }
        onCancelled: if (host.menu) host.menu.dismiss()
    }
}
